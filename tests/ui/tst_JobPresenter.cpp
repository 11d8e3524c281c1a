// The window's end of a job: the message composed from a job's report, and the folder opened
// after it.

#include "QtPrinters.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "ui/common/JobPresenter.h"

#include <gtest/gtest.h>

namespace {

const QString kFim = "Sempre verifique os arquivos gerados antes de utilizá-los!";
const QString kOtimizadosEmSaida = "O(s) Arquivo(s) otimizado(s) foram gerados no diretório "
                                   "(pasta) /saida/ com sufixo -Otimizado.";

JobReport relatorio(QStringList written, QList<JobFailure> failures = {}, QList<JobNote> notes = {},
                    QString folder = "/saida/")
{
    JobReport r;
    r.written = std::move(written);
    r.failures = std::move(failures);
    r.notes = std::move(notes);
    r.outputFolder = std::move(folder);
    return r;
}

TEST(JobPresenter, EndMessagesAndTheFolderToOpen)
{
    JobReport parada = relatorio({"/saida/G-Parte1.pdf"}, {{"/saida/G-Parte2.pdf", "sem espaço"}});
    parada.stop.kind = JobStop::Kind::PageAboveLimit;
    parada.stop.page = 3;
    JobReport assinatura = relatorio({"/saida/a-Assinado.pdf"}, {{"/e/b.pdf", "PIN incorreto"}});
    assinatura.stop.kind = JobStop::Kind::SigningFailed;
    assinatura.stop.message = "ATENÇÃO! PIN incorreto.\nArquivo: /e/b.pdf";

    const struct
    {
        const char* name;
        JobPresenter presenter;
        JobReport report;
        QString message;
        QString folder;
    } cases[] = {
        {"merge", JobPresenter::arquivoFinal("/saida/x.pdf"), relatorio({"/saida/x.pdf"}),
         "Processamento concluído.\n" + kFim + "\nO Arquivo final foi salvo como :\n/saida/x.pdf",
         "/saida/"},
        {"notes before the check line", JobPresenter({linhaLocalOtimiza("/saida/")}),
         relatorio({"/saida/a-Otimizado.pdf", "/saida/b-Otimizado.pdf"}, {},
                   {{JobNote::Kind::Grew, "/e/a.pdf", "/saida/a-Otimizado.pdf"},
                    {JobNote::Kind::PlainCopy, "/e/b.pdf", "/saida/b-Otimizado.pdf"}}),
         "Processamento concluído.\nO arquivo:/saida/a-Otimizado.pdf ficou maior que o original "
         "(a conversão para PDF/A acrescenta dados ao arquivo).\nO arquivo:/e/b.pdf já estava "
         "compacto; o arquivo /saida/b-Otimizado.pdf é uma cópia dele, sem alterações.\n" +
             kFim + "\n" + kOtimizadosEmSaida,
         "/saida/"},
        {"failures with nothing written", JobPresenter::arquivoFinal("/saida/x.pdf"),
         relatorio({}, {{"/e/a.pdf", "arquivo danificado ou ilegível"}}),
         "ATENÇÃO! Ocorreram erros no processamento.\nO arquivo:/e/a.pdf não pôde ser "
         "processado: arquivo danificado ou ilegível",
         ""},
        {"failures beside outputs", JobPresenter({linhaLocalOtimiza("/saida/")}),
         relatorio({"/saida/a-Otimizado.pdf"}, {{"/e/t.pdf", "arquivo bloqueado por senha"}},
                   {{JobNote::Kind::PlainCopy, "/e/a.pdf", "/saida/a-Otimizado.pdf"}}),
         "ATENÇÃO! Ocorreram erros no processamento.\nO arquivo:/e/t.pdf não pôde ser "
         "processado: arquivo bloqueado por senha\nO arquivo:/e/a.pdf já estava compacto; o "
         "arquivo /saida/a-Otimizado.pdf é uma cópia dele, sem alterações.\n" +
             kFim + "\n" + kOtimizadosEmSaida,
         "/saida/"},
        {"a page above the limit", JobPresenter::pastaGerada("/saida/"), parada,
         "ATENÇÃO! Erro ao unir partes do arquivo.\nOs arquivos não foram gerados pois há "
         "páginas do arquivo original maiores que o limite estipulado para os arquivos finais! "
         "Tente um tamanho maior para os arquivos finais.!\nO arquivo:/saida/G-Parte2.pdf não "
         "pôde ser processado: sem espaço",
         ""},
        {"a failed signing says only its own message", JobPresenter({"linha"}), assinatura,
         "ATENÇÃO! PIN incorreto.\nArquivo: /e/b.pdf", ""},
        {"a success text of its own",
         JobPresenter::comTextoDeSucesso("Processamento concluído.\nClique em OK"),
         relatorio({}, {}, {}, {}), "Processamento concluído.\nClique em OK", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.presenter.endMessage(c.report), c.message);
        EXPECT_EQ(c.presenter.folderToOpen(c.report), c.folder);
    }
}

TEST(JobPresenter, LocationLinesKeepTheirSpellings)
{
    EXPECT_EQ(linhaLocalOtimiza("   "),
              QString("O(s) Arquivo(s) otimizado(s) foram gerados no diretório (pasta) original "
                      "dos arquivos com sufixo -Otimizado."));
    EXPECT_EQ(linhaLocalOtimiza(" /saida/ "), kOtimizadosEmSaida);
    EXPECT_EQ(linhaLocalProtege(" "),
              QString("O(s) Arquivo(s) protegido(s) foram gerados no diretório (pasta) original "
                      "dos arquivos com sufixo -PROTEGIDO."));
    EXPECT_EQ(linhaLocalProtege("/saida/"),
              QString("O(s) Arquivo(s) protegido(s) foram gerados no diretório (pasta) /saida/ "
                      "com sufixo -PROTEGIDO."));
    EXPECT_EQ(linhaLocalAssinar(" "),
              QString("O(s) Arquivo(s) assinado(s) foram gerados no diretório (pasta) original "
                      "dos arquivos com sufixo -ASSINADO."));
    EXPECT_EQ(linhaLocalAssinar("/saida/"),
              QString("O(s) Arquivo(s) assinado(s) foram gerados no diretório (pasta) /saida/ "
                      "com sufixo -ASSINADO."));
    EXPECT_EQ(mensagemFimVerificacao(),
              QString("Processamento concluído.\nClique em OK para visualizar o relatório com o "
                      "resultado da verificação"));
}

TEST(JobPresenter, ShowsTheMessageThenOpensTheFolder)
{
    ScriptedDialogs dialogs;
    RecordingShell shell;
    JobPresenter::arquivoFinal("/saida/x.pdf").present(relatorio({"/saida/x.pdf"}), nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QString("Aviso"));
    EXPECT_EQ(shell.folders, QStringList{"/saida/"});

    // A report with nothing to say opens no box and no folder.
    JobReport vazio;
    vazio.stop.kind = JobStop::Kind::SigningFailed;
    JobPresenter().present(vazio, nullptr);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(shell.folders.size(), 1);
}

} // namespace
