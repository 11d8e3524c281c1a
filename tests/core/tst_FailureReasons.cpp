// The libraries' English failure texts as Portuguese reasons, with the original kept.

#include "core/jobs/FailureReasons.h"

#include <gtest/gtest.h>

TEST(FailureReasons, EnglishTextsBecomePortugueseReasons)
{
    const struct
    {
        const char* original;
        const char* reason;
    } cases[] = {
        {"Error: /undefined in This", "arquivo danificado ou em formato não reconhecido"},
        {"Couldn't get page info.", "não foi possível ler as páginas do arquivo"},
        {"**** Error: This file requires a password for access.", "arquivo bloqueado por senha"},
        {"Error: /undefinedfilename in (x.pdf)", "arquivo não encontrado"},
        {"Error: /ioerror in --showpage--", "erro de leitura ou gravação de arquivo"},
        {"Error: /VMerror in --run--", "memória insuficiente para processar o arquivo"},
        {"Error: /invalidfileaccess in --file--", "acesso ao arquivo não permitido"},
        {"/tmp/x.pdf: file is damaged", "arquivo danificado ou em formato não reconhecido"},
        {"No space left on device", "não há espaço livre no disco"},
        {"cannot write the output", "não foi possível gravar o arquivo de destino"},
        {"the page has no usable media box",
         "uma página do arquivo não tem um tamanho válido (MediaBox)"},
        {"something nobody foresaw", "erro no processamento do arquivo"},
    };
    for (const auto& c : cases) {
        const QString original = QString::fromUtf8(c.original);
        EXPECT_EQ(motivoPortugues(original), QString::fromUtf8(c.reason)) << c.original;
        EXPECT_EQ(motivoDeErroExterno("  " + original + "\n"),
                  QString::fromUtf8(c.reason) + "\nDetalhe: " + original);
    }
    EXPECT_EQ(motivoDeErroExterno("  "), QString());
}
