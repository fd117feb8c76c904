#include "launcher/home_page.h"

#include <algorithm>

#include "common/text.h"
#include "launcher/action_ids.h"
#include "launcher/drawing.h"
#include "launcher/widgets.h"

namespace quellmark::launcher {
namespace {

struct Feature {
    int x;
    const wchar_t* heading;
    const wchar_t* line;
};

constexpr Feature features[] = {
    {60, L"60 FPS", L"Original game speed"},
    {280, L"WIDESCREEN", L"True 16:9 view"},
    {500, L"MOUSE + KEYBOARD", L"Controllers supported"},
    {720, L"BUILT ON YOUR PC", L"From your own disc"},
};

bool isWarningState(LauncherState state) { return state == BuildFailed || state == DiscProblem; }

void paintTitleArt(HDC dc) {
    for (int k = 0; k < 6; ++k) {
        const int left = 690 + 12 * k;
        const int top = 92 + 13 * k;
        const int right = 874 - 12 * k;
        const int bottom = 247 - 10 * k;
        const COLORREF colour = k == 5 ? palette::Accent : RGB(26 + 7 * k, 60 + 17 * k, 66 + 17 * k);
        drawLine(dc, left, top, right - 22, top, colour, 2);
        drawLine(dc, right - 22, top, right, top + 22, colour, 2);
        drawLine(dc, right, top + 22, right, bottom, colour, 2);
        drawLine(dc, right, bottom, left, bottom, colour, 2);
        drawLine(dc, left, bottom, left, top, colour, 2);
    }
}

void paintFeatureBand(HDC dc, LauncherView& view) {
    fillRect(dc, 40, 272, 880, 74, palette::Panel);
    for (size_t i = 0; i < std::size(features); ++i) {
        const Feature& feature = features[i];
        drawLabel(dc, view, feature.heading, feature.x, 283, 205, 25, Font::BodyFont, palette::TextBright,
                  TextLeftEllipsis);
        drawLabel(dc, view, feature.line, feature.x, 310, 205, 23, Font::SmallFont, palette::TextMuted,
                  TextLeftEllipsis);
        if (i + 1 < std::size(features)) {
            drawLine(dc, feature.x + 205, 290, feature.x + 205, 330, palette::Divider, 1);
        }
    }
}

}  // namespace

std::wstring statusLineText(LauncherState state, int percent, const std::wstring& statusText,
                            const std::wstring& errorText, const std::wstring& rebuildReason) {
    const std::wstring number = std::to_wstring(percent) + L"%";
    switch (state) {
    case CheckingDisc: return L"Checking your disc image...  " + number;
    case Ready: return L"Disc verified  /  Built on this PC  /  Ready to play";
    case NeedsBuild:
        // A reason for building again (the game program was removed) replaces the first-time text.
        if (!rebuildReason.empty()) return rebuildReason;
        return L"Disc verified. The game has to be built on this PC once (about a minute).";
    case Building: return statusText + L"...  " + number;
    case BuildFailed: return L"The build did not finish: " + errorText;
    case DiscProblem:
        return L"Disc image missing or unsupported. Run Setup again and select your Quellmark USA image.";
    case GameRunning: return L"Game running. Your saves are kept in your Windows profile.";
    }
    return {};
}

std::wstring mainButtonCaption(LauncherState state, int percent) {
    switch (state) {
    case CheckingDisc: return L"CHECKING DISC...";
    case Ready: return L"PLAY QUELLMARK";
    case NeedsBuild: return L"BUILD THE GAME";
    case Building: return L"BUILDING...  " + std::to_wstring(percent) + L"%";
    case BuildFailed: return L"TRY THE BUILD AGAIN";
    case DiscProblem: return L"DISC NEEDS ATTENTION";
    case GameRunning: return L"GAME RUNNING";
    }
    return {};
}

bool mainButtonEnabled(LauncherState state) { return state == Ready || state == NeedsBuild || state == BuildFailed; }

void paintHomePage(HDC dc, LauncherView& view, const LauncherModel& model) {
    fillRect(dc, 40, 36, 32, 3, palette::Accent);
    drawLabel(dc, view, L"THE PLAYSTATION ORIGINAL. RECOMPILED FOR WINDOWS.", 84, 25, 500, 24, Font::SmallFont,
              palette::TextMuted, TextLeftEllipsis);
    drawTabs(dc, view);

    drawLabel(dc, view, L"QUELLMARK", 36, 82, 600, 80, Font::TitleFont, palette::TextBright, TextLeftEllipsis);
    drawLabel(dc, view, L"V A N T O R E L", 42, 160, 500, 32, Font::ButtonFont, palette::Accent, TextLeftEllipsis);
    drawLabel(dc, view, L"A familiar world. A sharper view.", 42, 208, 530, 30, Font::BodyFont, palette::TextMuted,
              TextLeftEllipsis);
    paintTitleArt(dc);
    paintFeatureBand(dc, view);

    const bool warning = isWarningState(model.state);
    fillRect(dc, 40, 381, 6, 6, warning ? palette::WarningDot : palette::Accent);
    const std::wstring status =
        statusLineText(model.state, model.progressPercent, model.buildStatusText, model.buildErrorText,
                       model.rebuildReason);
    drawLabel(dc, view, status, 58, 368, 862, 30, Font::BodyFont, warning ? palette::WarningText : palette::TextMuted,
              TextLeftEllipsis);
    if (model.state == CheckingDisc || model.state == Building) {
        const int percent = std::clamp(model.progressPercent, 0, 100);
        fillRect(dc, 40, 404, 880, 3, palette::Divider);
        fillRect(dc, 40, 404, percent * 880 / 100, 3, palette::Accent);
        addElement(view, {.role = AccessibleRole::ProgressBar, .value = std::to_wstring(percent) + L"%"}, 40, 404,
                   880, 3);
    }

    drawButton(dc, view, 40, 424, 880, 64, mainButtonCaption(model.state, model.progressPercent), MainButton, true,
               mainButtonEnabled(model.state));
    const std::pair<const wchar_t*, ActionId> buttons[] = {
        {L"Settings", OpenSettings}, {L"Controls", OpenControls}, {L"Saves folder", OpenSaves}, {L"Logs folder", OpenLogs}};
    for (int i = 0; i < 4; ++i) {
        drawButton(dc, view, 40 + 225 * i, 508, 205, 46, buttons[i].first, buttons[i].second, false, true);
    }

    drawLabel(dc, view, L"VERSION " + utf8ToWide(launcherVersion), 40, 594, 400, 20, Font::FootnoteFont,
              palette::TextDim, TextLeftEllipsis);
    drawLabel(dc, view, L"Unofficial fan project. No game data is included; it is built from your disc.", 380, 594,
              540, 20, Font::FootnoteFont, palette::TextDim, TextRight);
}

}  // namespace quellmark::launcher
