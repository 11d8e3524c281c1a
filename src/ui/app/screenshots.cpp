// Renders the main window on each of its tabs, the about window and the progress window to
// PNG files (for the README). Usage: zolvane-screenshots <output folder>. Runs on any Qt
// platform, normally "offscreen"; it reads and writes no settings of the user (a temporary
// ZOLVANE_HOME is used).

#include "jobs/untAviso.h"
#include "main/FileListRules.h"
#include "main/untPrincipal.h"
#include "main/untSobre.h"
#include "settings/Styles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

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
        for (const Exemplo& e : exemplos) {
            w.listaDaAba(e.tab)->addItems(e.files);
            w.atualizarContagem(e.tab, ListAction::Add);
        }
        w.edtArquivofinal->setText(docs + QStringLiteral("contrato completo.pdf"));
        w.edtArquivoDividir->setText(docs + QStringLiteral("processo.pdf"));
        w.edtDiretorioDividir->setText(docs + QStringLiteral("partes/"));
        w.edtArquivoExportar->setText(docs + QStringLiteral("manual.pdf"));
        w.edtDiretorioExportar->setText(docs + QStringLiteral("páginas/"));
        for (int i = 0; i < w.pgcntrlPrincipal->count(); ++i) {
            w.pgcntrlPrincipal->setCurrentIndex(i);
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
    return ok ? 0 : 1;
}
