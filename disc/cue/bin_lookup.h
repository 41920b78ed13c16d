// Finding the BIN image that a CUE sheet names.
#pragma once

#include <string>
#include <vector>

// The second try at a name written on another system: from the end back to
// the first '/', backslashes become '/' and letters become lower case.
std::string AdjustBinName(std::string name);

// Opens the image as InputStream. A relative name is taken relative to the
// sheet's directory; tried are the name, the adjusted name, and then its last
// component as written and in lower case beside the sheet.
bool OpenBinImage(const std::string& name, const std::string& cueSheetName);

// Where a file that a disc description names is looked for, in this order:
// beside the description (a relative name), then as written, which is the
// current folder for a relative name.
std::vector<std::string> PlacesOfImage(const std::string& name, const std::string& descriptionName);
