#pragma once
// The token-model warning as the main window and the signing start use it.

#include <functional>

class QWidget;
class TfrmAvisoToken;

// True when the warning is to be shown: the setting `avisotipotoken` holds exactly "0" (empty,
// "-1" or anything else suppresses it).
bool avisoTokenAtivo();

// Shows the token-model warning, modally over `parent`, as a new window each time, when
// avisoTokenAtivo() holds; returns whether it was shown. Closing it puts the mouse cursor back
// to normal and frees the window.
bool mostrarAvisoToken(QWidget* parent);

// How mostrarAvisoToken presents the window: modally (exec) unless a window test installs its
// own presenter, which gets the ready window instead; nullptr restores the modal one.
using AvisoTokenPresenter = std::function<void(TfrmAvisoToken&)>;
void setAvisoTokenPresenter(AvisoTokenPresenter presenter);
