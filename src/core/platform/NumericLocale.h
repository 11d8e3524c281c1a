#pragma once

// Qt sets the C library's locale from the environment when the application object is made.
// Under pt_BR.UTF-8 that makes printf and scanf write and read numbers with a decimal comma,
// and the libraries we run in process (Ghostscript parses and writes PostScript and PDF numbers
// with them) then write broken files or refuse their own input. The program keeps the numeric
// part of the locale at "C"; texts, sorting and character classes still follow the user.
// Call it right after the application object is made, before any other thread starts.
void keepNumbersInCLocale();
