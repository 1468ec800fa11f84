#pragma once

#include <QSizeF>
#include <QString>

// What a PDF file written by the program's printer says about itself: its
// pages, the first page's size, its title and the texts printed on it. The texts are read back
// through each font's map from glyphs to characters, one line per text
// printed, in the order printed.
struct PdfFacts {
    bool exists = false;
    int pages = 0;
    QSizeF page; // the first page's size in points
    QString title;
    QString text;
};

PdfFacts readPdf(const QString &path);
