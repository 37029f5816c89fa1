// The read-me dialog's picture: the suite's packages as coloured groups, each holding its modules
// (the programs) with what each does, drawn at the dialog's picture size.
#pragma once

#include <wx/bitmap.h>

constexpr int kPackagesPictureWidth = 816;
constexpr int kPackagesPictureHeight = 243;

wxBitmap PackagesPicture();
