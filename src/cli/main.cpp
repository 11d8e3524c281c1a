// zolvane-cli: the jobs of Zolvane for scripts and batch work.

#include "cli/CliHost.h"
#include "cli/CliInterrupt.h"
#include "cli/Subcommands.h"
#include "core/platform/AppPaths.h"
#include "core/platform/NumericLocale.h"
#include "core/platform/RunFolder.h"
#include "core/product/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Each entry holds the name, the one-line summary for the general help, the usage text and the
// function that runs the subcommand. The order here is the order of the help list. main() and
// subcommand() find an entry by comparing its name exactly.
const Subcommand kSubcommands[] = {
    {"unir", "une dois ou mais arquivos PDF em um (PDF/A-2 por padrão)",
     "Uso: zolvane-cli unir [--sem-pdfa] -o SAIDA.pdf ENTRADA.pdf ENTRADA.pdf...\n"
     "  Une os arquivos PDF na ordem dada em SAIDA.pdf.\n"
     "  --sem-pdfa  grava PDF comum em vez de PDF/A-2",
     cliUnir},
    {"dividir", "divide um arquivo PDF em partes menores (-Parte)",
     "Uso: zolvane-cli dividir (--tamanho MB | --cada N | --pares-impares) [--sem-pdfa] "
     "[-d PASTA] ENTRADA.pdf\n"
     "  Divide ENTRADA em partes, ao lado dela ou em PASTA.\n"
     "  --tamanho MB      partes de até MB megabytes (1 a 10)\n"
     "  --cada N          partes de N páginas (--cada 1: uma parte por página)\n"
     "  --pares-impares   uma parte com as páginas ímpares e outra com as pares\n"
     "  --sem-pdfa        grava PDF comum em vez de PDF/A-2\n"
     "  -d PASTA          pasta dos arquivos gerados",
     cliDividir},
    {"exportar", "exporta cada página de um PDF como PDF, JPEG, PNG, TIFF ou texto",
     "Uso: zolvane-cli exportar --tipo (pdf|jpg|png|tiff|txt) [--sem-pdfa] [-d PASTA] "
     "ENTRADA.pdf\n"
     "  Grava cada página de ENTRADA como <nome>-Pagina00001.<tipo>, ... ao lado dela ou em\n"
     "  PASTA (imagens a 300 dpi).\n"
     "  --tipo        formato dos arquivos gerados\n"
     "  --sem-pdfa    com --tipo pdf, grava PDF comum em vez de PDF/A-2\n"
     "  -d PASTA      pasta dos arquivos gerados",
     cliExportar},
    {"otimizar", "reduz o tamanho de arquivos PDF (-Otimizado.pdf)",
     "Uso: zolvane-cli otimizar [--nivel (alto|medio|baixo)] [--sem-pdfa] [-d PASTA] "
     "ENTRADA.pdf...\n"
     "  Grava cada ENTRADA como <nome>-Otimizado.pdf, ao lado dela ou em PASTA.\n"
     "  --nivel      força a redução no nível dado (alto é a maior redução)\n"
     "  --sem-pdfa   grava PDF comum em vez de PDF/A-2\n"
     "  -d PASTA     pasta dos arquivos gerados",
     cliOtimizar},
    {"proteger", "protege arquivos PDF com senha (-Protegido.pdf, AES-256)",
     "Uso: zolvane-cli proteger [--nivel (alto|medio|baixo)] [-d PASTA] ENTRADA.pdf...\n"
     "  Grava cada ENTRADA como <nome>-Protegido.pdf, ao lado dela ou em PASTA.\n"
     "  A senha (até 15 caracteres) é pedida no terminal, sem eco, ou lida da primeira\n"
     "  linha da entrada padrão; nunca da linha de comando.\n"
     "  --nivel      força a redução no nível dado (alto é a maior redução)\n"
     "  -d PASTA     pasta dos arquivos gerados",
     cliProteger},
    {"converter-jpg", "converte imagens JPEG em um arquivo PDF, uma página por imagem",
     "Uso: zolvane-cli converter-jpg -o SAIDA.pdf IMAGEM.jpg...\n"
     "  Grava as imagens, na ordem dada, em SAIDA.pdf: uma página A4 por imagem (deitada\n"
     "  para imagem mais larga que alta), a imagem em pé conforme a orientação EXIF,\n"
     "  ampliada ou reduzida até a margem de 10 mm e centralizada.",
     cliConverterJpg},
    {"assinar", "assina arquivos PDF com o certificado do token (-Assinado.pdf)",
     "Uso: zolvane-cli assinar [--carimbo (primeira|ultima)] [--vertical (topo|rodape)]\n"
     "         [--horizontal (esquerda|meio|direita)] [--lado-imagem (esquerda|direita)]\n"
     "         [--opacidade 0-100] [--tamanho (pequena|media|grande)]\n"
     "         [--imagem-carimbo ARQUIVO.jpg] [--modulo-pkcs11 ARQUIVO.so]\n"
     "         [--nivel (B-B|B-T|B-LT|B-LTA)] [--politica (AD-RB|AD-RT|AD-RC|AD-RA)]\n"
     "         [--carimbo-tempo URL] [--tempo-limite SEGUNDOS] [--ac-confiavel ARQUIVO]...\n"
     "         [-d PASTA] ENTRADA.pdf...\n"
     "  Assina cada ENTRADA com o certificado do token e grava <nome>-Assinado.pdf, ao lado\n"
     "  dela ou em PASTA. O PIN do token é pedido no terminal, sem eco, ou lido da primeira\n"
     "  linha da entrada padrão; nunca da linha de comando. Se o servidor de carimbo do\n"
     "  tempo pedir usuário e senha, eles vêm de ZOLVANE_CARIMBO_USUARIO e\n"
     "  ZOLVANE_CARIMBO_SENHA ou são pedidos do mesmo modo, antes do PIN.\n"
     "  --carimbo         exibe o carimbo da assinatura na primeira ou na última página\n"
     "                    (sem esta opção a assinatura não tem carimbo visível)\n"
     "  --vertical        carimbo no topo ou no rodapé da página (padrão: rodape)\n"
     "  --horizontal      carimbo à esquerda, no meio ou à direita (padrão: direita)\n"
     "  --lado-imagem     imagem à esquerda ou à direita do texto (padrão: esquerda)\n"
     "  --opacidade       opacidade da imagem, de 0 a 100 (padrão: 85)\n"
     "  --tamanho         tamanho do carimbo (padrão: media)\n"
     "  --imagem-carimbo  imagem JPEG do carimbo (padrão: a marca de verificação verde)\n"
     "  --modulo-pkcs11   módulo PKCS#11 do token (padrão: o encontrado no sistema)\n"
     "  --nivel           nível PAdES da assinatura (padrão: B-B; B-T e acima pedem\n"
     "                    --carimbo-tempo)\n"
     "  --politica        política de assinatura ICP-Brasil (AD-RT pede B-T, AD-RC B-LT,\n"
     "                    AD-RA B-LTA)\n"
     "  --carimbo-tempo   endereço http:// ou https:// do servidor de carimbo do tempo\n"
     "  --tempo-limite    tempo limite de cada passo na rede, em segundos (padrão: 15)\n"
     "  --ac-confiavel    em B-LT e B-LTA, confia também neste certificado raiz (PEM ou DER;\n"
     "                    pode ser repetida), além das raízes do sistema e das configurações;\n"
     "                    a situação de revogação do certificado do token é consultada antes\n"
     "                    do PIN, e um certificado revogado não assina\n"
     "  -d PASTA          pasta dos arquivos gerados",
     cliAssinar},
    {"verificar", "verifica as assinaturas digitais de arquivos PDF",
     "Uso: zolvane-cli verificar [--relatorio RELATORIO.pdf] [--json] [--ac-confiavel ARQUIVO]...\n"
     "         [--online] ENTRADA.pdf...\n"
     "  Verifica cada assinatura de cada ENTRADA e escreve uma linha por arquivo e por\n"
     "  assinatura (válida, NÃO válida ou indeterminada e por quê, tipo, assinador, data e\n"
     "  hora), seguida do nível PAdES alcançado e do que falta para o próximo, da política\n"
     "  de assinatura (e se o hash dela confere), do certificado (com a revogação segundo os\n"
     "  dados do documento) e do que a assinatura cobre. Um arquivo que não pode ser lido\n"
     "  (danificado, inexistente, bloqueado por senha) é listado com o erro e a verificação\n"
     "  segue com os demais.\n"
     "  Confia nas autoridades raiz do sistema, nos certificados raiz confiáveis das\n"
     "  configurações e nos arquivos dados com --ac-confiavel.\n"
     "  --json          escreve o resultado em JSON: uma lista de arquivos com \"arquivo\",\n"
     "                 \"assinado\", \"quantidade\", \"erro\" (se não pôde ser lido) e\n"
     "                 \"assinaturas\": \"valida\" (verdadeiro só para as válidas),\n"
     "                 \"situacao\" (valida, invalida ou indeterminada), \"motivo\", \"tipo\",\n"
     "                 \"assinador\", \"nome_declarado\", \"datahora\", \"datahora_iso\",\n"
     "                 \"cobre_documento_inteiro\", \"acrescimos\", \"certificacao\" (P ou\n"
     "                 null), \"certificado\" (\"titular\", \"cpf_cnpj\", \"emissor\",\n"
     "                 \"confiavel\", \"motivo_confianca\", \"valido_de\", \"valido_ate\"),\n"
     "                 \"prova_de_existencia\", \"politica\" (\"oid\", \"nome\", \"hash\"),\n"
     "                 \"nivel\", \"falta_para_o_proximo_nivel\" e \"revogacao\" (\"situacao\",\n"
     "                 \"fonte\", \"datahora_dados_iso\", \"revogado_em_iso\",\n"
     "                 \"consulta_online\")\n"
     "  --relatorio     grava também o relatório da verificação em RELATORIO.pdf\n"
     "  --ac-confiavel  confia também no certificado raiz do ARQUIVO (PEM ou DER); pode ser\n"
     "                  repetida\n"
     "  --online        busca pela rede os certificados intermediários que faltam (AIA) e a\n"
     "                  situação de revogação (OCSP ou lista de revogação) de cada\n"
     "                  certificado das cadeias, e diz o que obteve (\"verificacao_online\"\n"
     "                  no JSON); sem ela, nada é consultado pela rede\n"
     "  Saída 0: todos os arquivos foram verificados, quaisquer que sejam os resultados;\n"
     "  1: algum arquivo não pôde ser lido ou o relatório não pôde ser gravado; 2: uso\n"
     "  inválido; 3: cancelado com Ctrl+C (o relatório não é gravado).",
     cliVerificar},
    {"estender", "acrescenta dados de validação e carimbo do tempo às assinaturas de um PDF",
     "Uso: zolvane-cli estender --nivel (B-LT|B-LTA) [--carimbo-tempo URL] [--tempo-limite S]\n"
     "         [--ac-confiavel ARQUIVO]... -o SAIDA.pdf ENTRADA.pdf\n"
     "  Grava em SAIDA.pdf o arquivo assinado ENTRADA com os dados de validação de cada\n"
     "  assinatura e carimbo do tempo que ele tem (de quem quer que seja): a cadeia de\n"
     "  certificados até a raiz e a situação de revogação de cada certificado (OCSP ou\n"
     "  LCR), buscadas na rede. ENTRADA não é alterado; se algo falhar, SAIDA não é gravado.\n"
     "  --nivel          B-LT: só os dados de validação; B-LTA: também um carimbo do tempo\n"
     "                   do documento (renova o de um arquivo que já termina com um)\n"
     "  --carimbo-tempo  servidor de carimbo do tempo (http:// ou https://), para B-LTA\n"
     "  --tempo-limite   segundos de espera por servidor (padrão: 15)\n"
     "  --ac-confiavel   confia também no certificado raiz do ARQUIVO (PEM ou DER); pode ser\n"
     "                   repetida\n"
     "  -o SAIDA         o arquivo gravado",
     cliEstender},
};

// Lists every entry of kSubcommands under the general usage line, then the global options and the
// exit statuses.
QString helpText()
{
    QString text = QStringLiteral("Uso: zolvane-cli SUBCOMANDO [opções] ARQUIVOS...\n\n"
                                  "Subcomandos:\n");
    // Names are padded to 14 columns so that the summaries line up: "unir" gets 10 spaces, and
    // "converter-jpg" (13 characters) gets one. A longer name would not be cut, and it would push
    // its summary out of line.
    for (const auto& c : kSubcommands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromUtf8(c.name).leftJustified(14), QString::fromUtf8(c.summary));
    text += QStringLiteral(
        "\nUse \"zolvane-cli SUBCOMANDO --help\" para ver as opções de cada um.\n"
        "  -h, --help   mostra esta ajuda\n"
        "  --version    mostra a versão\n"
        "Saída 0: tudo processado; 1: algum arquivo falhou; 2: uso inválido; 3: cancelado\n"
        "com Ctrl+C (um segundo Ctrl+C interrompe sem esperar).");
    return text;
}

} // namespace

// Returns a view over the table itself, which lives for the whole run, so the span never dangles.
std::span<const Subcommand> subcommands()
{
    return kSubcommands;
}

// A linear search by exact name. Each cli* function passes a literal that matches its entry; a
// name with no entry ends the process through abort() instead of returning a reference to nothing.
const Subcommand& subcommand(const char* name)
{
    for (const auto& c : kSubcommands)
        if (std::strcmp(c.name, name) == 0)
            return c;
    std::abort();
}

// Chooses the kind of application, then handles the global options, and then runs the named
// subcommand with the arguments that follow its name. The result of the subcommand, or 2 for bad
// use, becomes the exit status.
int main(int argc, char** argv)
{
    // The verification report paints text, which needs the GUI application (offscreen).
    // Starting, it looks up the user's runtime folder: where the session names none (cron, a
    // service, su), Qt would warn in English and leave a folder in the temporary folder, so the
    // run names a private one of its own, removed when the run ends.
    std::optional<QTemporaryDir> runtime;
    // Declared after runtime, so it is destroyed first. The application is gone before the
    // temporary runtime folder is removed.
    std::unique_ptr<QCoreApplication> app;
    // The raw argv[1] is checked before Qt sees the arguments, because the kind of application
    // must be chosen before one exists. Every other subcommand gets the lighter core application.
    if (argc > 1 && std::strcmp(argv[1], "verificar") == 0) {
        // A platform already set by the user is left as it is.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            // QTemporaryDir replaces the XXXXXX with random characters, so two runs at once get
            // different folders.
            runtime.emplace(QDir::tempPath() + QStringLiteral("/zolvane-runtime-XXXXXX"));
            // When the folder cannot be made, the variable stays unset and Qt's own handling
            // applies.
            if (runtime->isValid())
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
        }
        // Made only after the environment variables are set, because the application reads them
        // while it starts.
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    keepNumbersInCLocale();
    // mid(1) drops the program's own name.
    QStringList args = app->arguments().mid(1);
    // With no arguments, the help goes to standard error and the status is 2, the status for bad
    // use.
    if (args.isEmpty()) {
        cliError(helpText());
        return kExitUsage;
    }
    // takeFirst() removes the subcommand's name, so the subcommand only sees its own options and
    // files.
    const QString name = args.takeFirst();
    // Only counts as the first word; "unir --help" goes to the subcommand's own parser.
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        cliOut(helpText());
        return kExitOk;
    }
    if (name == QLatin1String("--version")) {
        cliOut(QStringLiteral("zolvane-cli ") + QLatin1String(ZolvaneVersion::kText));
        return kExitOk;
    }
    // The match is exact and case-sensitive, so "Unir" is an unknown subcommand.
    for (const auto& c : kSubcommands) {
        if (name == QLatin1String(c.name)) {
            // The run's own folder: what the jobs keep while they work, removed at the end,
            // on SIGINT/SIGTERM too, and by the next run when this one is killed.
            const RunFolder run(AppPaths::workFolder());
            // When the work folder cannot be set up, the subcommand still runs, without the
            // private folder and without removal on signals.
            if (run.ok()) {
                run.useForTemporaryFiles();
                RunFolder::removeOnSignals();
            }
            // Ctrl+C first asks the running job to stop; a second one ends the run at once.
            CliInterrupt::install();
            // run stays alive until the subcommand returns, so its folder is removed only after
            // the job is finished.
            return c.run(args);
        }
    }
    // Both the message and the help go to standard error, and the status is 2.
    cliError(QStringLiteral("Subcomando desconhecido: ") + name);
    cliError(helpText());
    return kExitUsage;
}
