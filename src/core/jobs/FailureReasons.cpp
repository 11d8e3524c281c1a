/*
 * Maps a library's error text to a Portuguese reason. It searches the lower-cased text for fixed
 * pieces, rule by rule, and falls back to a generic processing reason when nothing matches.
 * motivoDeErroExterno trims the text, returns empty for blank input, and otherwise adds the
 * original as a detail line.
 */
#include "core/jobs/FailureReasons.h"

namespace {

struct Regra
{
    // The list ends with a null entry, and the search loop stops there, so every list must end
    // with one.
    const char* const* trechos; // any of these, in any letter case
    const char* motivo;
};

// Checked in order: the first rule with a matching piece gives the reason.
const char* const kSenha[] = {"password", nullptr};
const char* const kEspaco[] = {"no space left", "disk full", "disk quota", nullptr};
const char* const kGravar[] = {"cannot write", "cannot move", "could not write", "error writing",
                               nullptr};
const char* const kLer[] = {"cannot read", "error reading", nullptr};
const char* const kCifra[] = {"unsupported encryption", nullptr};
const char* const kMemoria[] = {"/vmerror", "out of memory", "bad_alloc", "cannot allocate",
                                nullptr};
const char* const kAcesso[] = {"/invalidfileaccess", "permission denied", nullptr};
const char* const kNaoEncontrado[] = {"/undefinedfilename", "no such file", "can't find",
                                      "could not open", nullptr};
const char* const kEntradaSaida[] = {"/ioerror", "i/o error", nullptr};
const char* const kLimite[] = {"/limitcheck", nullptr};
const char* const kTamanhoPagina[] = {"media box", "mediabox", "/pagesize", nullptr};
const char* const kPaginas[] = {"page info", "page tree", "/pages", "no pages", "/page ", nullptr};
const char* const kPdfa[] = {"pdfmark", "pdf/a", "pdfa", nullptr};

// Order settles overlaps: a text holding both "cannot write" and "/ioerror" gets the writing
// reason, because that rule comes first.
const Regra kRegras[] = {
    {kSenha, "arquivo bloqueado por senha"},
    {kEspaco, "não há espaço livre no disco"},
    {kGravar, "não foi possível gravar o arquivo de destino"},
    {kLer, "não foi possível ler o arquivo"},
    {kCifra, "o arquivo usa uma criptografia não suportada"},
    {kMemoria, "memória insuficiente para processar o arquivo"},
    {kAcesso, "acesso ao arquivo não permitido"},
    {kNaoEncontrado, "arquivo não encontrado"},
    {kEntradaSaida, "erro de leitura ou gravação de arquivo"},
    {kLimite, "o arquivo excede um limite do processamento"},
    {kTamanhoPagina, "uma página do arquivo não tem um tamanho válido (MediaBox)"},
    {kPaginas, "não foi possível ler as páginas do arquivo"},
    {kPdfa, "falha na conversão para PDF/A"},
};

} // namespace

QString motivoPortugues(const QString& original)
{
    // Only the text is lowered, so each piece in the lists must itself be written in lower case to
    // match.
    const QString texto = original.toLower();
    for (const auto& regra : kRegras)
        for (const char* const* t = regra.trechos; *t; ++t)
            if (texto.contains(QLatin1String(*t)))
                return QString::fromUtf8(regra.motivo);
    // The file itself was read before (the jobs open every input first): whatever else went
    // wrong is the processing's, never a file called damaged on Ghostscript's word.
    return QStringLiteral("erro no processamento do arquivo");
}

QString motivoDeErroExterno(const QString& original)
{
    const QString limpo = original.trimmed();
    if (limpo.isEmpty())
        return {};
    // Example: "Couldn't get page info." matches "page info" in the page rule and gives that
    // reason, followed by a newline, "Detalhe: " and the trimmed original.
    return motivoPortugues(limpo) + QStringLiteral("\nDetalhe: ") + limpo;
}

// This is a fixed text; motivoGhostscript adds the detail line itself.
QString motivoPastaTrabalhoCheia()
{
    return QStringLiteral("não há espaço livre na pasta de trabalho");
}
