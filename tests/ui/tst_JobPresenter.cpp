// The window's end of a job: the message composed from a job's report, and the folder opened
// after it.

#include "QtPrinters.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "core/jobs/FailureReasons.h"
#include "ui/common/JobPresenter.h"

#include <gtest/gtest.h>

namespace {

// In the cases below, this line follows the report's own lines whenever the message names written
// outputs, and the presenter's lines come after it.
const QString kFim = "Sempre verifique os arquivos gerados antes de utilizá-los!";
// This is the same text that linhaLocalOtimiza("/saida/") gives, as the next test checks.
const QString kOtimizadosEmSaida = "O(s) Arquivo(s) otimizado(s) foram gerados no diretório "
                                   "(pasta) /saida/ com sufixo -Otimizado.";

// Builds a report from its parts; the folder defaults to "/saida/", and passing {} leaves
// outputFolder empty, as the success-text case does.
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
    // A split stopped at page 3, which is above the size limit: part 1 was written and part 2
    // failed.
    JobReport parada = relatorio({"/saida/G-Parte1.pdf"}, {{"/saida/G-Parte2.pdf", "sem espaço"}});
    parada.stop.kind = JobStop::Kind::PageAboveLimit;
    parada.stop.page = 3;
    // Cancelled after one output and one failure, with two inputs still pending.
    JobReport cancelada = relatorio({"/saida/a-Otimizado.pdf"}, {{"/e/b.pdf", "sem espaço"}});
    cancelada.stop.kind = JobStop::Kind::Cancelled;
    cancelada.stop.pending = QStringList{"/e/c.pdf", "/e/d.pdf"};
    JobReport nadaFeito = relatorio({});
    nadaFeito.stop.kind = JobStop::Kind::Cancelled;
    nadaFeito.stop.pending = QStringList{"/e/a.jpg", "/e/b.jpg"};
    // A signing failure whose stop message already names the file.
    JobReport assinatura = relatorio({"/saida/a-Assinado.pdf"}, {{"/e/b.pdf", "PIN incorreto"}});
    assinatura.stop.kind = JobStop::Kind::SigningFailed;
    assinatura.stop.message = "ATENÇÃO! PIN incorreto.\nArquivo: /e/b.pdf";

    // Each case pairs a presenter and a report with the expected end message and folder; the name
    // only labels the trace.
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
        {"cancelled: what was written, what failed, what was not processed",
         JobPresenter({linhaLocalOtimiza("/saida/")}), cancelada,
         "Processamento cancelado.\nArquivos gerados antes do cancelamento:\n"
         "/saida/a-Otimizado.pdf\nO arquivo:/e/b.pdf não pôde ser processado: sem espaço\n"
         "Arquivos não processados:\n/e/c.pdf\n/e/d.pdf\n" +
             kFim + "\n" + kOtimizadosEmSaida,
         ""},
        {"cancelled before anything was written", JobPresenter::arquivoFinal("/saida/x.pdf"),
         nadaFeito,
         "Processamento cancelado.\nNenhum arquivo foi gerado.\nArquivos não processados:\n"
         "/e/a.jpg\n/e/b.jpg",
         ""},
        {"a cancelled verification never claims its success text",
         JobPresenter::comTextoDeSucesso("Processamento concluído.\nClique em OK"), nadaFeito,
         "Processamento cancelado.\nArquivos não processados:\n/e/a.jpg\n/e/b.jpg", ""},
        {"a success text of its own",
         JobPresenter::comTextoDeSucesso("Processamento concluído.\nClique em OK"),
         relatorio({}, {}, {}, {}), "Processamento concluído.\nClique em OK", ""},
    };
    // In these cases a folder is given only when the job ended without a stop and wrote something
    // (the merge, the notes and the failures beside outputs); a stop or an empty written list
    // gives an empty folder even when files were written before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message is built as a header, then the failures, the notes, the check line and the
        // presenter's lines, in that order. A failure in a finished job turns "Processamento
        // concluído." into the warning header. A SigningFailed stop shows only its own message,
        // and a cancel lists the written and pending files under their own headings.
        EXPECT_EQ(c.presenter.endMessage(c.report), c.message);
        EXPECT_EQ(c.presenter.folderToOpen(c.report), c.folder);
    }
}

TEST(JobPresenter, LocationLinesKeepTheirSpellings)
{
    // A blank or whitespace-only folder gives the "original dos arquivos" wording; any other
    // folder is trimmed, so " /saida/ " reads as "/saida/".
    EXPECT_EQ(linhaLocalOtimiza("   "),
              QString("O(s) Arquivo(s) otimizado(s) foram gerados no diretório (pasta) original "
                      "dos arquivos com sufixo -Otimizado."));
    EXPECT_EQ(linhaLocalOtimiza(" /saida/ "), kOtimizadosEmSaida);
    // The suffixes as the outputs are named.
    EXPECT_EQ(linhaLocalProtege(" "),
              QString("O(s) Arquivo(s) protegido(s) foram gerados no diretório (pasta) original "
                      "dos arquivos com sufixo -Protegido."));
    EXPECT_EQ(linhaLocalProtege("/saida/"),
              QString("O(s) Arquivo(s) protegido(s) foram gerados no diretório (pasta) /saida/ "
                      "com sufixo -Protegido."));
    EXPECT_EQ(linhaLocalAssinar(" "),
              QString("O(s) Arquivo(s) assinado(s) foram gerados no diretório (pasta) original "
                      "dos arquivos com sufixo -Assinado."));
    EXPECT_EQ(linhaLocalAssinar("/saida/"),
              QString("O(s) Arquivo(s) assinado(s) foram gerados no diretório (pasta) /saida/ "
                      "com sufixo -Assinado."));
    EXPECT_EQ(mensagemFimVerificacao(),
              QString("Processamento concluído.\nClique em OK para visualizar o relatório com o "
                      "resultado da verificação"));
}

TEST(JobPresenter, ShowsTheMessageThenOpensTheFolder)
{
    ScriptedDialogs dialogs;
    RecordingShell shell;
    // present shows one box titled "Aviso" and has the shell open the report's folder.
    JobPresenter::arquivoFinal("/saida/x.pdf").present(relatorio({"/saida/x.pdf"}), nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QString("Aviso"));
    EXPECT_EQ(shell.folders, QStringList{"/saida/"});

    // A report with nothing to say opens no box and no folder.
    JobReport vazio;
    // An empty report stopped by a signing failure with no message adds nothing, so the counts
    // stay at one box and one folder.
    vazio.stop.kind = JobStop::Kind::SigningFailed;
    JobPresenter().present(vazio, nullptr);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(shell.folders.size(), 1);
}

TEST(JobPresenter, FailuresNameTheRightFileAndKeepTheLibraryWordsBehindDetails)
{
    // Ghostscript's words for a failed conversion of one input, and a merge whose output could
    // not be made: neither calls a file damaged, and the English stays out of the sentence.
    JobReport r;
    // In the expected text, the input's reason reads as a PDF/A conversion failure and the
    // output's as a processing error; the raw library words appear only in the details.
    r.fail("/e/a.pdf", motivoDeErroExterno("Error: /rangecheck in --pdfmark--"));
    r.failOutput("/saida/unido.pdf", motivoDeErroExterno("Error: /undefined in --run--"));
    r.written = QStringList{"/saida/b-Otimizado.pdf"};
    r.outputFolder = "/saida/";
    // Each size entry is input, output, bytes before and bytes after, shown in decimal units with
    // a comma. 2400000 to 1100000 reads as 2,4 MB to 1,1 MB, a cut of 54% (1 - 1.1/2.4 ≈ 0.542).
    // 1000000 to 990000 saves 1% and reads "quase não reduziu".
    r.sizes = {{"/e/b.pdf", "/saida/b-Otimizado.pdf", 2400000, 1100000},
               {"/e/c.pdf", "/saida/c-Otimizado.pdf", 1000000, 990000}};
    ScriptedDialogs dialogs;
    RecordingShell shell;
    // The presenter's single line is appended after the check line, and the size lines come after
    // the failures.
    JobPresenter({kOtimizadosEmSaida}).present(r, nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "ATENÇÃO! Ocorreram erros no processamento.\n"
              "O arquivo:/e/a.pdf não pôde ser processado: falha na conversão para PDF/A\n"
              "O arquivo de destino:/saida/unido.pdf não pôde ser gerado: erro no "
              "processamento do arquivo\n"
              "b.pdf: de 2,4 MB para 1,1 MB (redução de 54%)\n"
              "c.pdf: de 1,0 MB para 990,0 kB (quase não reduziu)\n" +
                  kFim + "\n" + kOtimizadosEmSaida);
    EXPECT_FALSE(dialogs.shown[0].text.contains("danificado"));
    EXPECT_FALSE(dialogs.shown[0].text.contains("Error"));
    // The details hold one block per failure in the order reported, each giving the path and then
    // the library's words, with blocks parted by a blank line.
    EXPECT_EQ(dialogs.shown[0].details, "/e/a.pdf:\nError: /rangecheck in --pdfmark--\n\n"
                                        "/saida/unido.pdf:\nError: /undefined in --run--");

    // Without library words there is nothing behind the button.
    dialogs.shown.clear();
    JobReport simples;
    simples.fail("/e/x.pdf", "arquivo danificado ou ilegível");
    JobPresenter().present(simples, nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].details.isEmpty());
}

} // namespace
