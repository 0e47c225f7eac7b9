// Choosing, previewing and creating vocabulary files.
#pragma once

#include <string_view>

void ChooseOrCreateFile();
void ChooseExistingFile();
void ChooseLanguage();
void FilePreview(std::string_view name);
