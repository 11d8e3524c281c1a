#pragma once
// "Estender assinaturas…": the small dialog that extends the signatures of one signed file to
// B-LT or B-LTA (level, time-stamp server), the output name through the save dialog and the
// usual replace question, then the job.

#include "core/longterm/ExtendJob.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class TabHost;

class ExtendSignaturesDialog : public QDialog
{
public:
    ExtendSignaturesDialog(const QString& input, QWidget* parent = nullptr);

    LongTermLevel level() const;
    QString timestampServer() const;

private:
    QComboBox* cmbxNivel = nullptr;
    QLineEdit* edtServidorCarimbo = nullptr;
};

// Asks for the level, the server and the output name for `input`, then starts the job through
// `host`. Nothing happens when the user cancels a step or a check refuses (its message shown).
void extendSignatures(QWidget* parent, TabHost& host, const QString& input);
