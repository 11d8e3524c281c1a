/*
 * Makes a page's reduction box and its level list. The list starts on its first item and disabled,
 * and each click on the box enables or disables it.
 */
#include "ui/tabs/ReductionOptions.h"

#include <QCheckBox>
#include <QComboBox>

ReductionOptions criarOpcoesDeReducao(QWidget* parent, const char* boxName, const char* levelName)
{
    ReductionOptions o;
    o.forcar = new QCheckBox(QStringLiteral("Forçar redução no tamanho do arquivo (possível perda "
                                            "de qualidade) - Nível :"),
                             parent);
    o.forcar->setObjectName(QLatin1String(boxName));
    o.nivel = new QComboBox(parent);
    o.nivel->setObjectName(QLatin1String(levelName));
    o.nivel->addItems({QStringLiteral("Alto"), QStringLiteral("Médio"), QStringLiteral("Baixo")});
    o.nivel->setCurrentIndex(0);
    o.nivel->setEnabled(false);
    o.nivel->setMinimumWidth(80);
    QObject::connect(o.forcar, &QCheckBox::clicked, o.nivel,
                     [o] { o.nivel->setEnabled(o.forcar->isChecked()); });
    return o;
}
