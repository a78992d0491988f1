// The view's switches, colours and camera state (see view_state.h).
#include "view_state.h"

int32_t Lineflg = 1;
int32_t Markflg = 1;
int32_t STRflg = 1;
bool SongHasBeat = false;
int32_t TOONflg = 0;
int32_t cflg = 0;
int32_t Onionflg = 0;
int OnionSlots[2] = {-1, -1};
int32_t Red = 100, Green = 100, Blue = 100;
int ViewWidth = kViewWidth, ViewHeight = kViewHeight;

float ViewAspect() {
    // Exactly the start size's 4:3 there; widened or narrowed with the view.
    const float widening = (float(ViewWidth) * float(kViewHeight)) / (float(ViewHeight) * float(kViewWidth));
    return 1.3333333730697632f * widening;
}

float CameraX = 30.0f;
float CameraY = 135.0f;
float Mz = -10.0f;
D3DXVECTOR3 ToonLight(-1.0f, 1.0f, 0.0f);
int32_t (*FramePoll)() = nullptr;

D3DXMATRIX mCamera = kIdentityMatrix;
D3DXVECTOR3 CameraPos(0.0f, 0.0f, 0.0f);
// All zeros until the first marker pass stores the selected part's matrix.
D3DXMATRIX mSiten(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
D3DXMATRIX mView = kIdentityMatrix;
D3DXMATRIX mProj = kIdentityMatrix;

D3DLIGHT9 Light{};
D3DXVECTOR3 LightVec(0.0f, 0.0f, 1.0f);
