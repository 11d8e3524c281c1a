/*
 * Builds the export tab on the shared source-file page: five radio buttons choosing the output
 * kind, a PDF/A check box and the start button, all placed in the page's grid. The PDF/A box is
 * enabled only while the PDF kind is chosen. The PDF button enables and checks it, the other four
 * kinds disable and uncheck it, and aposJob sets it again from the PDF button. The export click
 * fills an ExportRequest in a fixed order: validate, check the folder, gather passwords, pick the
 * kind, settle outputs that already exist. It then hands the request to a TExportar job started
 * through the host, with a presenter for the output folder.
 */
#include "ui/tabs/ExportTab.h"

#include "core/jobs/untExportar.h"
#include "core/platform/RunFolder.h"
#include "ui/common/Dialogs.h"
#include "ui/common/PasswordAsk.h"
#include "ui/common/ReplaceQuestion.h"
#include "ui/tabs/ListTabPage.h"
#include "ui/tabs/TabHost.h"

#include <QAbstractButton>
#include <QToolButton>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

ExportTab::ExportTab(TabHost& host)
    : SourceFilePage(
          host, QStringLiteral("tbshtExportar"), QStringLiteral("stctxtDescricaoEXPORTAR"),
          QStringLiteral("Utilize para extrair as páginas de um PDF em vários PDFs ou "
                         "arquivos JPEG/PNG/TIFF/TXT  (Enter : Abre arquivo,  F1: "
                         "Informações)"),
          QStringLiteral("Exportar"), QStringLiteral("Informe o arquivo a ser exportado"),
          QStringLiteral("Informe o diretório (pasta) para os arquivos a serem "
                         "exportados !"))
{
    grpbxExportarEscolherTipoArquivo =
        named(new QGroupBox(QStringLiteral("Informe o tipo final de arquivo a ser gerado"), this),
              QStringLiteral("grpbxExportarEscolherTipoArquivo"));
    auto* tipos = new QHBoxLayout(grpbxExportarEscolherTipoArquivo);
    tipos->setContentsMargins(12, 6, 12, 8);
    tipos->setSpacing(12);
    // Each pair ties a member pointer to its caption suffix, so the loop can create and store all
    // five buttons; the layout order is PDF, JPEG, PNG, TIFF, TXT.
    const std::pair<QRadioButton**, const char*> radios[] = {{&rdbtnPDF, "PDF"},
                                                             {&rdbtnJPG, "JPEG"},
                                                             {&rdbtnPNG, "PNG"},
                                                             {&rdbtnTiff, "TIFF"},
                                                             {&rdbtnTXT, "TXT"}};
    // Object names matched to `radios` by index; both arrays must keep the same order and the five
    // entries the loop expects.
    const char* nomes[] = {"rdbtnPDF", "rdbtnJPG", "rdbtnPNG", "rdbtnTiff", "rdbtnTXT"};
    for (int i = 0; i < 5; ++i) {
        *radios[i].first = named(
            new QRadioButton(QStringLiteral("Exportar para ") + QLatin1String(radios[i].second),
                             grpbxExportarEscolherTipoArquivo),
            QLatin1String(nomes[i]));
        tipos->addWidget(*radios[i].first);
    }
    tipos->addStretch();
    // PDF is the default kind, which matches the PDF/A box starting checked and enabled below.
    rdbtnPDF->setChecked(true);

    chckbxExportarcomPDFA = named(new QCheckBox(QStringLiteral("Exportar gerando em PD&F/A"), this),
                                  QStringLiteral("chckbxExportarcomPDFA"));
    chckbxExportarcomPDFA->setChecked(true);
    registrarAcelerador(chckbxExportarcomPDFA); // Alt+F: far down the tab order
    btbtnExportar = botao(QStringLiteral("Exportar &Arquivo PDF"), QStringLiteral("btbtnExportar"));
    btbtnExportar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    grade()->addWidget(grpbxExportarEscolherTipoArquivo, 3, 0);
    // Row 4 takes the spare height, which keeps the check box and button line in row 5 at the
    // bottom of the tab.
    grade()->setRowStretch(4, 1);
    grade()->addLayout(linha({chckbxExportarcomPDFA, nullptr, btbtnExportar}), 5, 0, 1, 2);

    connect(rdbtnPDF, &QRadioButton::clicked, this, &ExportTab::rdbtnPDFClick);
    // JPEG, PNG, TXT and TIFF all share one reaction, since each of them only turns PDF/A off.
    for (QRadioButton* r : {rdbtnJPG, rdbtnPNG, rdbtnTXT, rdbtnTiff})
        connect(r, &QRadioButton::clicked, this, &ExportTab::rdbtnJPGClick);
    connect(btbtnExportar, &QPushButton::clicked, this, &ExportTab::btbtnExportarClick);
}

// The tab's own controls together with the inherited file, folder and preview buttons, handed to
// the base page's job handling.
std::vector<QWidget*> ExportTab::controlesDoJob() const
{
    return {botaoArquivo_, botaoPasta_,           rdbtnPDF,      rdbtnJPG,   rdbtnPNG, rdbtnTXT,
            rdbtnTiff,     chckbxExportarcomPDFA, btbtnExportar, visualizar_};
}

void ExportTab::aposJob()
{
    TabPage::aposJob();
    // Runs after the base step, so the PDF/A box ends up enabled only when PDF is the chosen kind,
    // whatever the base step did to it.
    chckbxExportarcomPDFA->setEnabled(rdbtnPDF->isChecked());
}

void ExportTab::rdbtnPDFClick()
{
    chckbxExportarcomPDFA->setEnabled(true);
    chckbxExportarcomPDFA->setChecked(true);
}

void ExportTab::rdbtnJPGClick()
{
    chckbxExportarcomPDFA->setEnabled(false);
    chckbxExportarcomPDFA->setChecked(false);
}

void ExportTab::btbtnExportarClick()
{
    ExportRequest request;
    request.inputFile = edicaoArquivo()->text();
    request.outDrct = pastaDeSaida();
    request.pdfa = chckbxExportarcomPDFA->isChecked();
    // Starts on the file field, so the file button gets the focus unless validate names the
    // folder.
    CampoExportar foco = CampoExportar::Arquivo;
    // validate returns a title and text when something is refused and sets `foco` to the field at
    // fault; nothing else is asked and no job starts.
    if (const auto r = request.validate(&foco)) {
        Dialogs::instance().message(window(), r->title, r->text);
        (foco == CampoExportar::Arquivo ? botaoArquivo_ : botaoPasta_)
            ->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!pastaDeSaidaExiste())
        return;
    // The passwords already known for the file go into the request, and the input is then passed
    // to pedirSenhasDasEntradas together with them.
    request.senhas = senhasDoArquivo();
    pedirSenhasDasEntradas(window(), {request.inputFile}, request.senhas);
    // The kind of the first selected button, in this order.
    const std::pair<QRadioButton*, const char*> tipos[] = {{rdbtnPDF, "PDF"},
                                                           {rdbtnJPG, "JPG"},
                                                           {rdbtnPNG, "PNG"},
                                                           {rdbtnTXT, "TXT"},
                                                           {rdbtnTiff, "TIFF"}};
    // Only an empty kind is filled, so the first checked button in the table's order wins. With
    // PNG checked the kind is "PNG". The JPEG button gives "JPG", not its caption's "JPEG".
    for (const auto& [botao, tipo] : tipos)
        if (request.exportarpara.isEmpty() && botao->isChecked())
            request.exportarpara = QString::fromLatin1(tipo);
    // Asks about outputs that would be overwritten; an empty result means the user cancelled, and
    // the export stops.
    const auto existentes = perguntarSubstituir(window(), request.saidasExistentes());
    if (!existentes)
        return;
    if (*existentes == SaidasExistentes::Numerar)
        request.numeroConjunto = numeroLivre([&](int n) { return request.paginasExistentes(n); });
    const JobPresenter presenter = JobPresenter::pastaGerada(request.outDrct);
    // The request is moved into the job here, so it must not be read after this line; the
    // presenter is built from the folder before the move.
    host_.iniciarJob(new TExportar(host_.jobHost(), std::move(request)), presenter);
}
