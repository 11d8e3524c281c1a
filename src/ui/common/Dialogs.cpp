#include "ui/common/Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

QString Dialogs::caseInsensitiveFilter(const QString& filter)
{
    static const QRegularExpression masks(QStringLiteral("\\(([^)]*)\\)"));
    QString out;
    qsizetype last = 0;
    for (auto it = masks.globalMatch(filter); it.hasNext();) {
        const auto m = it.next();
        out += filter.mid(last, m.capturedStart(1) - last);
        for (const QChar c : m.captured(1)) {
            if (c.isLetter() && c.toLower() != c.toUpper())
                out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
            else
                out += c;
        }
        last = m.capturedEnd(1);
    }
    return out + filter.mid(last);
}

QString Dialogs::folderStart(const QString& last)
{
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

namespace {

// The file dialogs show only the types' names, so the letter sets of the masks stay out of
// sight.
class QtDialogs final : public Dialogs
{
public:
    void message(QWidget* parent, const QString& title, const QString& text, Icon icon) override
    {
        QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
        comeForward(box);
        box.exec();
    }

    void messageWithDetails(QWidget* parent, const QString& title, const QString& text,
                            const QString& details, Icon icon) override
    {
        if (details.trimmed().isEmpty()) {
            message(parent, title, text, icon);
            return;
        }
        QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
        box.setDetailedText(details);
        // Qt names the box's own button "show"/"hide details" again whenever the box is shown
        // or the button pressed; once that is done it takes the house's words.
        for (QAbstractButton* b : box.buttons()) {
            if (box.buttonRole(b) != QMessageBox::ActionRole)
                continue;
            const auto renomear = [b, &box] {
                const QWidget* texto = box.findChild<QTextEdit*>();
                b->setText(texto && texto->isVisible() ? QStringLiteral("Ocultar detalhes")
                                                       : QStringLiteral("Detalhes"));
            };
            QTimer::singleShot(0, b, renomear);
            QObject::connect(b, &QAbstractButton::clicked, b,
                             [b, renomear] { QTimer::singleShot(0, b, renomear); });
        }
        comeForward(box);
        box.exec();
    }

    int choice(QWidget* parent, const QString& title, const QString& text,
               const QStringList& buttons, int defaultIndex, int escapeIndex) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        QList<QPushButton*> pushed;
        for (const QString& caption : buttons)
            pushed << box.addButton(caption, QMessageBox::ActionRole);
        if (defaultIndex >= 0 && defaultIndex < pushed.size())
            box.setDefaultButton(pushed[defaultIndex]);
        if (escapeIndex >= 0 && escapeIndex < pushed.size())
            box.setEscapeButton(pushed[escapeIndex]);
        comeForward(box);
        box.exec();
        const int index = int(pushed.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
        return index < 0 ? escapeIndex : index;
    }

    bool question(QWidget* parent, const QString& title, const QString& text) override
    {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }

    bool questionYesDefault(QWidget* parent, const QString& title, const QString& text) override
    {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    }

    QStringList openFiles(QWidget* parent, const QString& title, const QString& filter,
                          const QString& folder, bool multiple) override
    {
        const QString masks = caseInsensitiveFilter(filter);
        const auto options = QFileDialog::HideNameFilterDetails;
        if (multiple)
            return QFileDialog::getOpenFileNames(parent, title, folder, masks, nullptr, options);
        const QString one =
            QFileDialog::getOpenFileName(parent, title, folder, masks, nullptr, options);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }

    QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& folder, const QString& defaultSuffix) override
    {
        QFileDialog dialog(parent, title, folder, caseInsensitiveFilter(filter));
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setDefaultSuffix(defaultSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }

    QString folder(QWidget* parent, const QString& title) override
    {
        const QString chosen =
            QFileDialog::getExistingDirectory(parent, title, folderStart(lastFolder_));
        if (!chosen.isEmpty())
            lastFolder_ = chosen;
        return chosen;
    }

    std::optional<QString> secret(QWidget* parent, const QString& title,
                                  const QString& label) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setTextEchoMode(QLineEdit::Password);
        // Wide enough for the whole title beside the title bar's buttons (window managers cut
        // a title that does not fit), and for the label's longest line.
        QFont titleFont = dialog.font();
        titleFont.setBold(true);
        int width = QFontMetrics(titleFont).horizontalAdvance(title) + 160;
        for (const QString& line : label.split(QLatin1Char('\n')))
            width = std::max(width, dialog.fontMetrics().horizontalAdvance(line) + 60);
        dialog.setMinimumWidth(std::max(width, 360));
        comeForward(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

private:
    QString lastFolder_; // the folder chosen last in a folder picker (this session)

    // A dialog that a running job waits for must not open behind another window: once shown,
    // it is raised and takes the focus.
    static void comeForward(QDialog& dialog)
    {
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.raise();
            dialog.activateWindow();
        });
    }

    static QMessageBox::Icon toQt(Icon icon)
    {
        switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::None:
            break;
        }
        return QMessageBox::NoIcon;
    }
};

Dialogs* installed = nullptr;

} // namespace

bool Dialogs::login(QWidget* parent, const QString& title, const QString& label, QString& user,
                    QString& password)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QFormLayout(&dialog);
    auto* text = new QLabel(label, &dialog);
    text->setWordWrap(true);
    layout->addRow(text);
    auto* userBox = new QLineEdit(&dialog);
    userBox->setObjectName(QStringLiteral("edtUsuarioCarimbo"));
    auto* passwordBox = new QLineEdit(&dialog);
    passwordBox->setObjectName(QStringLiteral("mskdtSenhaCarimbo"));
    passwordBox->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("Usuário:"), userBox);
    layout->addRow(QStringLiteral("Senha:"), passwordBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.setMinimumWidth(420);
    if (dialog.exec() != QDialog::Accepted || userBox->text().isEmpty())
        return false;
    user = userBox->text();
    password = passwordBox->text();
    return true;
}

Dialogs& Dialogs::instance()
{
    static QtDialogs qt;
    return installed ? *installed : qt;
}

void Dialogs::install(Dialogs* dialogs)
{
    installed = dialogs;
}
