#include "core/settings/TDadosConfiguracao.h"

QString* TDadosConfiguracao::field(const QString& key)
{
    return const_cast<QString*>(std::as_const(*this).field(key));
}

const QString* TDadosConfiguracao::field(const QString& key) const
{
    const struct
    {
        const char* name;
        const QString TDadosConfiguracao::*member;
    } table[] = {
        {"caminhoarquivos", &TDadosConfiguracao::caminhoarquivos},
        {"caminhocarimboassinatura", &TDadosConfiguracao::caminhocarimboassinatura},
        {"aparencia", &TDadosConfiguracao::aparencia},
        {"abapadrao", &TDadosConfiguracao::abapadrao},
        {"exibircarimbo", &TDadosConfiguracao::exibircarimbo},
        {"paginaassinatura", &TDadosConfiguracao::paginaassinatura},
        {"posicaovertical", &TDadosConfiguracao::posicaovertical},
        {"posicaohorizontal", &TDadosConfiguracao::posicaohorizontal},
        {"opacidade", &TDadosConfiguracao::opacidade},
        {"fonte", &TDadosConfiguracao::fonte},
        {"posicaocarimbo", &TDadosConfiguracao::posicaocarimbo},
        {"relatoriopreview", &TDadosConfiguracao::relatoriopreview},
        {"avisotipotoken", &TDadosConfiguracao::avisotipotoken},
        {"raizesicpbrasil", &TDadosConfiguracao::raizesicpbrasil},
        {"raizesgovbr", &TDadosConfiguracao::raizesgovbr},
        {"nivelassinatura", &TDadosConfiguracao::nivelassinatura},
        {"politicaassinatura", &TDadosConfiguracao::politicaassinatura},
        {"servidorcarimbotempo", &TDadosConfiguracao::servidorcarimbotempo},
        {"tempolimiterede", &TDadosConfiguracao::tempolimiterede},
    };
    for (const auto& row : table)
        if (key == QLatin1String(row.name))
            return &(this->*row.member);
    return nullptr;
}

TDadosConfiguracao& dadosConfiguracao()
{
    static TDadosConfiguracao dados;
    return dados;
}
