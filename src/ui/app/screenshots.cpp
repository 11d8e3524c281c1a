// Renders the main window on each of its tabs, the about window, the progress window, the
// main and settings windows in three styles and the token-model warning to PNG files (for the
// README). Usage: zolvane-screenshots <output folder>. Runs on any Qt platform, normally
// "offscreen"; it reads and writes no settings of the user (a temporary ZOLVANE_HOME is used).

#include "core/files/FileListRules.h"
#include "ui/app/QtLanguage.h"
#include "ui/common/untAviso.h"
#include "ui/tabs/FileListPanel.h"
#include "ui/window/untPrincipal.h"

#include "core/settings/TDadosConfiguracao.h"
#include "ui/about/untSobre.h"
#include "ui/settings/Styles.h"
#include "ui/settings/untAvisoToken.h"
#include "ui/settings/untConfigurar.h"
#include <QLineEdit>
#include <QTabWidget>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool salvar(QWidget& w, const QString& path)
{
    w.show();
    QApplication::processEvents();
    const bool ok = w.grab().save(path, "PNG");
    QTextStream(stderr) << (ok ? "" : "falhou: ") << path << '\n';
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(ui);
    if (argc < 2) {
        QTextStream(stderr) << "uso: zolvane-screenshots <pasta de saída>\n";
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    QTemporaryDir home;
    qputenv("ZOLVANE_HOME", home.path().toLocal8Bit());
    usarPortuguesNoQt();

    bool ok = true;
    {
        TfrmPrincipal w;
        Styles::apply(QStringLiteral("Windows10"));
        const QString docs = QStringLiteral("/home/usuario/Documentos/");
        struct Exemplo
        {
            ListTab tab;
            QStringList files;
        } exemplos[] = {
            {ListTab::Unir,
             {docs + QStringLiteral("contrato.pdf"), docs + QStringLiteral("anexo I.pdf"),
              docs + QStringLiteral("anexo II.pdf")}},
            {ListTab::Otimizar, {docs + QStringLiteral("relatório anual.pdf")}},
            {ListTab::Proteger, {docs + QStringLiteral("holerite.pdf")}},
            {ListTab::Assinar,
             {docs + QStringLiteral("procuração.pdf"), docs + QStringLiteral("declaração.pdf")}},
            {ListTab::UnirJPG,
             {docs + QStringLiteral("foto1.jpg"), docs + QStringLiteral("foto2.jpeg")}},
        };
        for (const Exemplo& e : exemplos)
            w.painelDaLista(e.tab)->receberArquivos(e.files);
        const std::pair<const char*, QString> edicoes[] = {
            {"edtArquivofinal", docs + QStringLiteral("contrato completo.pdf")},
            {"edtArquivoDividir", docs + QStringLiteral("processo.pdf")},
            {"edtDiretorioDividir", docs + QStringLiteral("partes/")},
            {"edtArquivoExportar", docs + QStringLiteral("manual.pdf")},
            {"edtDiretorioExportar", docs + QStringLiteral("páginas/")}};
        for (const auto& [nome, texto] : edicoes)
            w.findChild<QLineEdit*>(QLatin1String(nome))->setText(texto);
        auto* abas = w.findChild<QTabWidget*>(QStringLiteral("pgcntrlPrincipal"));
        for (int i = 0; i < abas->count(); ++i) {
            abas->setCurrentIndex(i);
            ok &= salvar(w, out + QStringLiteral("/principal-aba%1.png").arg(i + 1));
        }
    }
    {
        auto* sobre = new TfrmSobre();
        ok &= salvar(*sobre, out + QStringLiteral("/sobre.png"));
        sobre->close();
    }
    {
        TfrmAviso aviso;
        aviso.lblDescricao->setText(QStringLiteral("Unindo os arquivos informados."));
        aviso.gaugProgress->setValue(50);
        ok &= salvar(aviso, out + QStringLiteral("/aviso.png"));
    }
    {
        // The main window and the settings window in three contrasting styles.
        TfrmPrincipal w;
        const QString docs = QStringLiteral("/home/usuario/Documentos/");
        w.painelDaLista(ListTab::Unir)
            ->receberArquivos({docs + QStringLiteral("contrato.pdf"),
                               docs + QStringLiteral("anexo I.pdf"),
                               docs + QStringLiteral("anexo II.pdf")});
        w.findChild<QTabWidget*>(QStringLiteral("pgcntrlPrincipal"))->setCurrentIndex(0);
        dadosConfiguracao().caminhoarquivos = docs + QStringLiteral("PDFs processados/");
        for (const QString& estilo :
             {QStringLiteral("Aqua Light Slate"), QStringLiteral("Windows10 Dark"),
              QStringLiteral("Windows10")}) {
            dadosConfiguracao().aparencia = estilo;
            Styles::apply(estilo);
            const QString nome = estilo.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
            ok &= salvar(w, out + QStringLiteral("/estilo-%1-principal.png").arg(nome));
            QPointer<TfrmConfigurar> configurar;
            TfrmConfigurar::abrir(configurar, w, &w);
            ok &= salvar(*configurar, out + QStringLiteral("/estilo-%1-configurar.png").arg(nome));
            delete configurar.data();
        }
        TfrmAvisoToken avisoToken;
        ok &= salvar(avisoToken, out + QStringLiteral("/aviso-token.png"));
    }
    return ok ? 0 : 1;
}
