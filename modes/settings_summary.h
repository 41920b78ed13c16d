// The lines that tell which options are in force; every driver prints them
// once, after its opening lines.
#pragma once

void PrintSettingsSummary();
