// The printer channel and the two printouts.
#pragma once

bool PrinterReady();
bool PreparePrinter();
void OpenPrinterChannel();
void SelectPrinterFont();
void PrintVocabList();
void PrintTestSheet(int direction);
