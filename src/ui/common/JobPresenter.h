#pragma once
// The window's words for the end of a job: the end message composed from the job's report,
// shown in a message box, and the output folder opened afterwards. Each start handler picks
// the presenter that says where its outputs went.

#include "core/jobs/JobReport.h"

#include <QString>
#include <QStringList>

class QWidget;

class JobPresenter
{
public:
    // A presenter with no location lines.
    JobPresenter() = default;
    // `locationLines` follow "Sempre verifique os arquivos gerados antes de utilizá-los!" when
    // some output was written (where the outputs went).
    explicit JobPresenter(QStringList locationLines);

    // Merge and images: "O Arquivo final foi salvo como :", the output.
    static JobPresenter arquivoFinal(const QString& outPdf);
    // Split and export: "Os Arquivos foram gerados em :", the folder as typed.
    static JobPresenter pastaGerada(const QString& outDrct);
    // A presenter whose text on success replaces the usual one (verification).
    static JobPresenter comTextoDeSucesso(const QString& text);

    // The end message for `report`, lines joined with "\n"; "" when the job's own stop needs
    // no further message.
    QString endMessage(const JobReport& report) const;
    // The folder to open after the message: the report's output folder, only when some output
    // was written (or nothing failed) and the job did not stop on its own.
    QString folderToOpen(const JobReport& report) const;

    // Whether the end message comes while the progress window is still open (a failed
    // signing's own message, as the sign tab has always shown it), else after it closed.
    bool comesOverProgress(const JobReport& report) const;

    // Shows the end message in a message box over `parent` ("Aviso"), then opens the folder.
    void present(const JobReport& report, QWidget* parent) const;

private:
    QStringList locationLines_;
    QString successText_;
};

// The text behind the end message's "Detalhes" button: each failure's technical detail (the
// libraries' own words) under its path; "" when no failure has one.
QString detalhes(const JobReport& report);

// "Processamento concluído."
QString completionHeadline();
// "Sempre verifique os arquivos gerados antes de utilizá-los!"
QString checkOutputsLine();

// The location line of the optimise tab's end message for the default folder
// `caminhoarquivos` (blank: the inputs' own folders).
QString linhaLocalOtimiza(const QString& caminhoarquivos);
// The same for the protect tab.
QString linhaLocalProtege(const QString& caminhoarquivos);
// The same for the sign tab.
QString linhaLocalAssinar(const QString& caminhoarquivos);

// The verification's end message: "Processamento concluído.\nClique em OK para visualizar o
// relatório com o resultado da verificação"
QString mensagemFimVerificacao();

// The note for an input that could not be made smaller (without PDF/A): "O arquivo:<input> já
// estava compacto; o arquivo <output> é uma cópia dele, sem alterações."
QString notaJaCompacto(const QString& input, const QString& output);
// The note for a PDF/A output larger than its input: "O arquivo:<output> ficou maior que o
// original (a conversão para PDF/A acrescenta dados ao arquivo)."
QString notaMaiorQueOriginal(const QString& output);

// The split's message for a page above the size limit.
QString textoParadaDividir();
