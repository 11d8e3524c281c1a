// The libraries' English failure texts as Portuguese reasons, with the original kept.

#include "core/jobs/FailureReasons.h"
#include "core/jobs/JobReport.h"

#include <gtest/gtest.h>

TEST(FailureReasons, EnglishTextsBecomePortugueseReasons)
{
    // Each case pairs a raw library message with the reason expected. Unrelated messages such as a
    // damaged-file notice share the generic "erro no processamento do arquivo", which is also what
    // an unforeseen text gives. The runpdf case carrying "/PageSize [0 0]" maps to the MediaBox
    // reason, so the specific detail wins over the generic /undefined prefix.
    const struct
    {
        const char* original;
        const char* reason;
    } cases[] = {
        {"Error: /undefined in This", "erro no processamento do arquivo"},
        {"Error: /rangecheck in --pdfmark--", "falha na conversão para PDF/A"},
        {"Couldn't get page info.", "não foi possível ler as páginas do arquivo"},
        {"**** Error: This file requires a password for access.", "arquivo bloqueado por senha"},
        {"Error: /undefinedfilename in (x.pdf)", "arquivo não encontrado"},
        {"Error: /ioerror in --showpage--", "erro de leitura ou gravação de arquivo"},
        {"Error: /VMerror in --run--", "memória insuficiente para processar o arquivo"},
        {"Error: /invalidfileaccess in --file--", "acesso ao arquivo não permitido"},
        {"/tmp/x.pdf: file is damaged", "erro no processamento do arquivo"},
        {"No space left on device", "não há espaço livre no disco"},
        {"cannot write the output", "não foi possível gravar o arquivo de destino"},
        {"the page has no usable media box",
         "uma página do arquivo não tem um tamanho válido (MediaBox)"},
        {"Error: /undefined in --runpdf-- Additional information: [/PageSize [0 0]]",
         "uma página do arquivo não tem um tamanho válido (MediaBox)"},
        {"something nobody foresaw", "erro no processamento do arquivo"},
    };
    for (const auto& c : cases) {
        const QString original = QString::fromUtf8(c.original);
        EXPECT_EQ(motivoPortugues(original), QString::fromUtf8(c.reason)) << c.original;
        // Surrounding spaces and the trailing newline are trimmed before matching. The result is
        // the reason, a newline, "Detalhe: " and the trimmed original. For example, "  Error:
        // /VMerror in --run--\n" gives the memory reason followed by "\nDetalhe: Error: /VMerror
        // in --run--".
        EXPECT_EQ(motivoDeErroExterno("  " + original + "\n"),
                  QString::fromUtf8(c.reason) + "\nDetalhe: " + original);
    }
    // Input that is only whitespace gives an empty string, not a reason with an empty detail.
    EXPECT_EQ(motivoDeErroExterno("  "), QString());
    // The inputs were read before: a library's failure never calls one damaged.
    for (const auto& c : cases)
        EXPECT_FALSE(motivoPortugues(QString::fromUtf8(c.original)).contains("danificado"));
}

TEST(FailureReasons, TheDetailGoesApartFromTheReason)
{
    JobReport r;
    // fail() receives the combined text and stores the sentence before the detail marker as the
    // reason and the library's message as the detail.
    r.fail("/e/a.pdf", motivoDeErroExterno("Error: /ioerror in --showpage--"));
    // failOutput takes a plain reason with no detail marker, so its detail stays empty and the
    // failure is recorded as an output failure.
    r.failOutput("/s/u.pdf", "não foi possível gravar o arquivo de destino");
    ASSERT_EQ(r.failures.size(), 2);
    EXPECT_EQ(r.failures[0].reason, QString("erro de leitura ou gravação de arquivo"));
    EXPECT_EQ(r.failures[0].detail, QString("Error: /ioerror in --showpage--"));
    EXPECT_EQ(r.failures[0].kind, JobFailure::Kind::Input);
    EXPECT_TRUE(r.failures[1].detail.isEmpty());
    EXPECT_EQ(r.failures[1].kind, JobFailure::Kind::Output);
}
