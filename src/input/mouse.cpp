// Mouse polling and picking (see input.h).
#include <cmath>

#include "drag_motion.h"
#include "gizmo_drag.h"
#include "input.h"
#include "mesh_pick.h"
#include "platform/win/dinput.h"

// The DirectInput object and the mouse device; both stay null until InitDinput creates them, and
// ReleaseDinput sets them back to null, so GetMouse can test the device for null.
IDirectInput8* g_pDInput = nullptr;
IDirectInputDevice8* g_pMouseDevice = nullptr;

// The hooks are set before any device step, so they are in place even when a later step fails; a
// failure returns E_FAIL at once and leaves whatever was already created in the globals for
// ReleaseDinput.
int32_t InitDinput(HWND window) {
    FramePoll = GetMouse;
    GizmoKindNow = GizmoKindForMode;
    if (FAILED(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &g_pDInput, nullptr))) return E_FAIL;
    if (FAILED(g_pDInput->CreateDevice(GUID_SysMouse, &g_pMouseDevice, nullptr))) return E_FAIL;
    if (FAILED(g_pMouseDevice->SetDataFormat(&c_dfDIMouse2))) return E_FAIL;
    if (FAILED(g_pMouseDevice->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
        return E_FAIL;
    // Not in the foreground yet is no loss: every failed poll acquires again.
    if (FAILED(g_pMouseDevice->Acquire())) return E_FAIL;
    return 0;
}

void ReleaseDinput() {
    FramePoll = nullptr;
    GizmoKindNow = nullptr;
    if (g_pMouseDevice) g_pMouseDevice->Unacquire();
    if (g_pDInput) {
        g_pDInput->Release();
        g_pDInput = nullptr;
    }
    if (g_pMouseDevice) {
        g_pMouseDevice->Release();
        g_pMouseDevice = nullptr;
    }
}

// DirectInput sets the high bit of a button's byte while it is held; index 0 is the left button, 1
// the right and 2 the middle.
static bool Down(const DIMOUSESTATE2& s, int button) { return s.rgbButtons[button] & 0x80; }

// One step of a full turn only: 365 becomes 5 and -3 becomes 357, while exactly 360 stays as it
// is.
static void Wrap(float* angle) {
    if (*angle > 360.0f)
        *angle -= 360.0f;
    else if (*angle < 0.0f)
        *angle += 360.0f;
}

int32_t GetMouse() {
    // Without a mouse the view simply gets no input.
    if (!g_pMouseDevice) return E_FAIL;
    DIMOUSESTATE2 s{};
    if (FAILED(g_pMouseDevice->GetDeviceState(sizeof s, &s))) {
        g_pMouseDevice->Acquire();
        return E_FAIL;
    }
    // The state is still read without focus, but nothing is applied then, and 0 is returned as
    // success.
    if (!g_hwnd || GetFocus() != g_hwnd) return 0;

    if (Down(s, 0)) {
        // A left drag's horizontal motion scales by mode, so lX 10 gives 2.0 in mode 0 and 0.1 in
        // mode 1; any other mode keeps the last rtXYZ.
        rtXYZ = Modeflg == 0 ? float(s.lX) / 5.0f : Modeflg == 1 ? float(s.lX) / 100.0f : rtXYZ;
        if (Downflg == 1) GatherDragMotion(s.lX);
    } else {
        rtXYZ = 0.0f;
    }
    if (Down(s, 1)) {
        // A right drag turns the camera a quarter degree per count: horizontal motion goes to
        // CameraY and vertical motion to CameraX.
        CameraY += float(s.lX) / 4.0f;
        CameraX += float(s.lY) / 4.0f;
        Wrap(&CameraY);
        Wrap(&CameraX);
    }
    if (Down(s, 2)) ToonLight = CameraPos;
    // The wheel forward raises Mz by 2 but never above -4; backward lowers it with no limit.
    if (s.lZ > 0) {
        Mz += 2.0f;
        if (Mz >= -4.0f) Mz = -4.0f;
    } else if (s.lZ < 0) {
        Mz -= 2.0f;
    }
    return 0;
}

void SelectParts(MOTIONOBJ* part, MOTIONOBJ* parent, int32_t x, int32_t y) {
    // Parts2D overwrites pGet for each near marker, so the last part visited within 10 pixels
    // wins; the callback skips the call where both of its arguments are the same part.
    WalkTree(part, parent, [x, y](MOTIONOBJ* p, MOTIONOBJ* a) {
        if (p != a) Parts2D(p, p->vWorldPos, x, y);
    });
}

void Parts2D(MOTIONOBJ* part, D3DXVECTOR3 worldPos, int32_t x, int32_t y) {
    // This is the same 10-pixel radius that MarkerNear uses; g_SelectInLists is optional and is
    // called only when set.
    if (MarkerDistance(worldPos, x, y) < 10.0f) {
        pGet = part;
        if (g_SelectInLists) g_SelectInLists(part);
    }
}
