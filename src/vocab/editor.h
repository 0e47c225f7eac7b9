#pragma once
void VocabEditor();
