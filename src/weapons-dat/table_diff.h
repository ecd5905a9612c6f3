// What differs between two weapon tables, field by field.
#pragma once

#include <string>
#include <vector>

#include "table_csv.h"

// One line per field in which image `b` differs from image `a`, in file
// order: `row 3 "Gun D21": damage 977 -> 1000`, the weapon named as in `a`.
// Both images are decoded in turn, so the table holds `b` afterwards. The
// stored name bytes are listed only where neither name covers them. Names
// are shown in `coding`, as dump writes them.
std::vector<std::string> DiffImages(const unsigned char* a, const unsigned char* b,
                                    NameCoding coding = NameCoding::kWindows1252);
