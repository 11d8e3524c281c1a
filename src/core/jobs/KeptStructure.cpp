/*
 * Turns a carry's result into report entries and gives the words for each. A failed carry becomes
 * a single Structure entry; otherwise each non-empty list of names becomes its own entry, in a
 * fixed order.
 */
#include "core/jobs/KeptStructure.h"

void anotarNaoMantido(JobReport& report, const QString& output, const CarryResult& carried)
{
    // After a failure only the Structure entry with its reason is added; the name lists are not
    // looked at.
    if (!carried.failure.isEmpty()) {
        report.notKept.append(
            {JobNotKept::Kind::Structure, output, QStringList(), carried.failure});
        return;
    }
    const auto add = [&](JobNotKept::Kind kind, const QStringList& names) {
        if (!names.isEmpty())
            report.notKept.append({kind, output, names, QString()});
    };
    add(JobNotKept::Kind::AttachmentsPdfA, carried.attachmentsNotPdfA);
    add(JobNotKept::Kind::FieldsPdfA, carried.fieldsFlattened);
    add(JobNotKept::Kind::ActiveContent, carried.activeContent);
}

QString textoNaoMantido(const JobNotKept& item)
{
    const QString nomes = item.names.join(QStringLiteral(", "));
    switch (item.kind) {
    case JobNotKept::Kind::AttachmentsPdfA:
        return QStringLiteral("anexos não mantidos no PDF/A: ") + nomes;
    case JobNotKept::Kind::FieldsPdfA:
        return QStringLiteral("campos de formulário gravados como conteúdo fixo no PDF/A: ") +
               nomes;
    case JobNotKept::Kind::ActiveContent:
        return QStringLiteral("conteúdo ativo não mantido: ") + nomes;
    // Structure gets a fixed sentence that uses neither the item's names nor its reason.
    case JobNotKept::Kind::Structure:
        break;
    }
    return QStringLiteral("marcadores, anexos, links, anotações e campos de formulário não "
                          "puderam ser mantidos");
}
