#pragma once

#include <QString>

// What a PDF file written by the program's printer says about itself: its
// pages, its title and the texts printed on it. The texts are read back
// through each font's map from glyphs to characters, one line per text
// printed, in the order printed.
struct PdfFacts {
    bool exists = false;
    int pages = 0;
    QString title;
    QString text;
};

PdfFacts readPdf(const QString &path);
