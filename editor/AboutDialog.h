// The about-and-preferences dialog: maker, product, version, a button to the
// maker's web site, and the preferences: floating tooltip, constant redraw,
// eye candy and the editor's zoom. Windows shows the
// dialog template of the library's resources modally; elsewhere the editor
// draws the same contents itself (editor/AboutPanel.h), which returns at once
// and stays until OK. The render thread keeps drawing either way.
#pragma once

namespace HD {
class UIWindow;
}

// What the dialog shows and does, the same on every system.
namespace about {
constexpr const char* kMaker = "Haldrane";
constexpr const char* kProduct = "Parfelle";
constexpr const char* kWebAddress = "https://www.haldrane.com/parfelle";
constexpr const char* kWebButton = "Visit www.haldrane.com";
// PARFELLE_VERSION_TEXT, e.g. "2.0.2"
const char* versionText();
// A check box was clicked: flips its preference and stores it.
void toggleFloatingTooltip();
void toggleConstantRedraw();
void toggleEyeCandy();
// The zoom as the dialog shows it: "Auto" for 0, else "150 %".
void zoomText(int percent, char* text, int size);
// Who hears that the user stepped the zoom (stored already): the editor.
struct ZoomListener
{
    void (*changed)(void* context) = nullptr;
    void* context = nullptr;
};
// The zoom button was clicked: the stored zoom moves a step down (-1) or up
// (+1) and the listener hears of it.
void stepZoom(const ZoomListener& listener, int direction);

// The dialog for an open editor window, owned by the host's window: the
// system's dialog where there is one (the id it ended with, 1 OK or 2
// cancel), else the window's drawn panel, opened (0); -1 when neither could
// be shown. User-interface thread; on Windows it returns when the dialog ends.
int show(HD::UIWindow* window, ZoomListener listener = {});
}  // namespace about
