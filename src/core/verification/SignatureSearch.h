#pragma once
// Where the signatures of a PDF file are: the signature dictionaries of its form and of the
// signature widgets on its pages.

#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

struct FoundSignature
{
    QPDFObjectHandle dict; // the signature dictionary (the field's /V)
    QPDFObjGen owner;      // the object written in the file that holds the dictionary
};

// The signature fields of the document's form (/AcroForm /Fields, kids included) whose value
// /V is a signature dictionary, in the order of the form, then signature widgets on the pages
// whose field the form does not list (some signers leave them out), in page order. Walks stay
// bounded; qpdf's exceptions pass through.
std::vector<FoundSignature> findSignatures(QPDF& pdf);

// A text string of the signature dictionary: UTF-16 or UTF-8 with their byte-order marks,
// PDFDocEncoding otherwise; some signers write UTF-8 without a mark, which is taken as such
// when the bytes are valid UTF-8 (PDFDocEncoded accents seldom are).
QString signatureText(QPDFObjectHandle value);
