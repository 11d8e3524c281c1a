#pragma once
// The user's preferences: text values named after the keys of "config.ini" (the thirteen of
// old, and whether the shipped ICP-Brasil and gov.br roots are trusted).

#include <QString>

struct TDadosConfiguracao
{
    QString caminhoarquivos;
    QString caminhocarimboassinatura;
    QString aparencia = QStringLiteral("Windows10");
    QString abapadrao = QStringLiteral("0");
    QString exibircarimbo = QStringLiteral("0");
    QString paginaassinatura = QStringLiteral("0");
    QString posicaovertical = QStringLiteral("0");
    QString posicaohorizontal = QStringLiteral("0");
    QString opacidade = QStringLiteral("0");
    QString fonte = QStringLiteral("0");
    QString posicaocarimbo = QStringLiteral("0");
    QString relatoriopreview = QStringLiteral("0");
    QString avisotipotoken;
    // "0" turns the shipped group off; anything else (blank too) leaves it on.
    QString raizesicpbrasil = QStringLiteral("-1");
    QString raizesgovbr = QStringLiteral("-1");

    // The field named `key` (nullptr for an unknown key).
    QString* field(const QString& key);
    const QString* field(const QString& key) const;
};

// The process's one settings record (user-interface thread only).
TDadosConfiguracao& dadosConfiguracao();
