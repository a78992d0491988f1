// Start-up and shutdown (see shell.h).
#include "shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>

#include "input/input.h"
#include "main_window.h"
#include "music_menu.h"
#include "music_playback.h"
#include "panels/file_commands.h"
#include "panels/panel_host.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3dx_font.h"
#include "platform/d3d/gl_view.h"
#include "ui/history.h"
#include "platform/os/mmtime.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/win/winuser.h"
#include "recovery.h"
#include "playback/anime.h"
#include "render/frame.h"
#include "render/meshes.h"
#include "render/toon.h"

namespace {
MainWindow* gMain = nullptr;

void Fail(const QString& text) { MessageBoxA(text, QStringLiteral("ERROR"), MB_OK); }

void ReleasePart(MOTIONOBJ* part, void*) { ReleasePartMeshes(part); }

// Copies a file-system name into a fixed buffer; false when it does not fit.
bool CopyName(char* field, size_t size, const std::string& name) {
    if (name.size() >= size) return false;
    std::memset(field, 0, size);
    std::memcpy(field, name.data(), name.size());
    return true;
}
}  // namespace

bool StartUp() {
    RememberStartDirectory();
    if (!GLView::CanDraw()) {
        Fail(QCoreApplication::translate("Shell",
                                         "DirectX9が初期化できません。\n未対応のパソコンと思われます。"));
        return false;
    }
    // Building the window builds the panel, before the device and the motion set exist.
    gMain = new MainWindow;
    g_view = gMain->View();
    gMain->show();
    SetFocus(gMain);

    lpD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!lpD3D) {
        Fail(QCoreApplication::translate("Shell", "Direct3D の作成に失敗しました。"));
        return false;
    }
    D3DDISPLAYMODE mode{};
    lpD3D->GetAdapterDisplayMode(0, &mode);
    std::memset(&d3dpp, 0, sizeof d3dpp);
    d3dpp.BackBufferWidth = kViewWidth;
    d3dpp.BackBufferHeight = kViewHeight;
    d3dpp.BackBufferFormat = mode.Format;
    d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;
    d3dpp.Windowed = TRUE;
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D16;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // The view gets its context when it is first shown; let that happen.
    if (!g_view->context()) QCoreApplication::processEvents();
    if (FAILED(lpD3D->CreateDevice(g_view, &d3dpp, &lpD3DDevice))) {
        Fail(QCoreApplication::translate("Shell",
                                         "DirectX9が初期化できません。\n未対応のパソコンと思われます。"));
        lpD3D->Release();
        return false;
    }
    InitFrameStates(lpD3DDevice);
    timeBeginPeriod(1);

    // GameInit: the font, then the motion set with its root.
    D3DXCreateFontA(lpD3DDevice, 16, 0, 1000, 0, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, nullptr, &lpFont);
    if (lpFont) lpFont->OnResetDevice();
    GameInit(&Cha);

    InitDinput(g_hwnd);
    // The document's song is loaded as its settings name it.
    StartMusic();
    startflg = 1;
    return true;
}

void OpenAtStart(const char* file) {
    const QFileInfo fi(LocalToQString(file));
    if (!CopyName(FullFileName, sizeof FullFileName, QStringToLocal(fi.absoluteFilePath())) ||
        !CopyName(FileName, sizeof FileName, QStringToLocal(fi.fileName()))) {
        MessageBoxA(QCoreApplication::translate("Shell", "ファイルが開けません"),
                    QCoreApplication::translate("Shell", "エラー"), MB_OK);
        return;
    }
    // Opened from a file manager or a shell, whose start folder is anybody's
    // guess: the choreography's own folder is where its relative mesh paths
    // point, so it becomes the start directory. No notice to dismiss, and the
    // parts stand at their initial placement instead of at their parents' origins.
    SetCurrentDirectoryA(QStringToLocal(fi.absolutePath()).c_str());
    RememberStartDirectory();
    LoadChosenFile(&Cha, false);
    if (g_SelectInLists && pGet) g_SelectInLists(pGet);
}

void GameEnd(_MOTIONDATA* data) {
    // The steps go first: parts they hold out of the tree are freed with them.
    ClearHistory();
    FreeTree(data, &ReleasePart, nullptr);
    ReleaseDinput();
    if (lpFont) lpFont->Release();
    lpFont = nullptr;
    ReleaseRamp();
}

void ShutDown() {
    startflg = 0;
    StopMusic();
    EditorMusic().Close();
    timeEndPeriod(1);
    if (lpD3DDevice) lpD3DDevice->Release();
    lpD3DDevice = nullptr;
    if (lpD3D) lpD3D->Release();
    lpD3D = nullptr;
    delete gMain;
    gMain = nullptr;
    ForgetPanelHost();
    g_view = nullptr;
    g_hwnd = nullptr;
}

int WinMain(const char* file) {
    if (!StartUp()) {
        ShutDown();
        return 0;
    }
    // Work an editor left unsaved comes first; restored, it is the document
    // instead of the file asked for.
    StartRecovery();
    if (OfferRecovery()) {
        if (g_SelectInLists && pGet) g_SelectInLists(pGet);
    } else if (file) {
        OpenAtStart(file);
    }
    const int code = FrameLoop();
    // A clean end: the unsaved work was saved or given up by the close.
    EndRecovery();
    GameEnd(&Cha);
    ShutDown();
    return code;
}
