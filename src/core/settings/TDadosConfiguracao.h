#pragma once
// The user's preferences: text values named after the keys of "config.ini" (the thirteen of
// old, whether the shipped ICP-Brasil and gov.br roots are trusted, and the signing level,
// policy and time-stamp server).

#include <QString>

struct TDadosConfiguracao
{
    QString caminhoarquivos;
    QString caminhocarimboassinatura;
    QString aparencia = QStringLiteral("Windows10");
    QString abapadrao = QStringLiteral("0");
    QString exibircarimbo = QStringLiteral("0");
    // The stamp's first-start values are those of zolvane-cli assinar (StampOptions): last
    // page, "Rodapé", "Direita", opacity 85 % (0 would make the image invisible), "Média",
    // image on the left.
    QString paginaassinatura = QStringLiteral("1");
    QString posicaovertical = QStringLiteral("1");
    QString posicaohorizontal = QStringLiteral("2");
    QString opacidade = QStringLiteral("85");
    QString fonte = QStringLiteral("1");
    QString posicaocarimbo = QStringLiteral("0");
    QString relatoriopreview = QStringLiteral("0");
    QString avisotipotoken;
    // "0" turns the shipped group off; anything else (blank too) leaves it on.
    QString raizesicpbrasil = QStringLiteral("-1");
    QString raizesgovbr = QStringLiteral("-1");
    // The signing level ("B-B", "B-T", "B-LT", "B-LTA") and ICP-Brasil policy ("" for none,
    // "AD-RB", ...) of the sign tab, the time-stamp server's address and the time limit of each
    // network step in seconds. A server's login is never kept here.
    QString nivelassinatura = QStringLiteral("B-B");
    QString politicaassinatura;
    QString servidorcarimbotempo;
    QString tempolimiterede = QStringLiteral("15");

    // The field named `key` (nullptr for an unknown key).
    QString* field(const QString& key);
    const QString* field(const QString& key) const;
};

// The process's one settings record (user-interface thread only).
TDadosConfiguracao& dadosConfiguracao();
