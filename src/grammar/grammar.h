#pragma once
void ShowGrammar(int firstPage);
