#pragma once
// The user's preferences: thirteen text values named after the keys of "config.ini".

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

    // The field named `key` (nullptr for an unknown key).
    QString* field(const QString& key);
    const QString* field(const QString& key) const;
};

// The process's one settings record (user-interface thread only).
TDadosConfiguracao& dadosConfiguracao();
