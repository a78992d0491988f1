// Onion skin: the figure in the poses of the neighbouring stored slots, drawn
// as translucent ghosts just before the parts pass (see frame.h).
#include <new>
#include <vector>

#include "frame.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3dx_mesh.h"

namespace {

constexpr float kGhostAlpha = 0.3f;  // share of each material's own alpha
constexpr float kTintShare = 0.35f;  // how far a colour moves towards its tint
// The previous pose cool, the next warm: which way the motion goes reads at a glance.
constexpr D3DCOLORVALUE kTints[2] = {{0.45f, 0.65f, 1.0f, 0.0f}, {1.0f, 0.6f, 0.35f, 0.0f}};

// The ghost's world matrices along the walk, one per depth: a part's parent is
// always the entry just above its own. Kept between frames, it grows only
// when the tree gets deeper.
std::vector<D3DXMATRIX> GhostWorld;

void DrawGhost(IDirect3DDevice9* d, MOTIONOBJ* root, int slot, const D3DCOLORVALUE& tint) {
    WalkWithDepth(root, [&](MOTIONOBJ* p, int64_t depth) {
        const size_t at = size_t(depth);
        if (at == GhostWorld.size()) GhostWorld.emplace_back();
        D3DXMATRIX& w = GhostWorld[at];
        // Composed as Gousei composes the current pose, from the slot's pose.
        const D3DXVECTOR3& o = p->vSlotOffset[slot];
        D3DXMATRIX t;
        D3DXMatrixTranslation(&t, o.x, o.y, o.z);
        D3DXMatrixMultiply(&w, &p->mSlotRot[slot], &t);
        if (at > 0) D3DXMatrixMultiply(&w, &w, &GhostWorld[at - 1]);
        if (!p->Mesh.lpMesh) return;
        d->SetTransform(D3DTS_WORLD, &w);
        for (DWORD i = 0; i < p->Mesh.dwNumMaterials; ++i) {
            D3DMATERIAL9 m = p->Mesh.pMaterials[i];
            m.Diffuse.r += (tint.r - m.Diffuse.r) * kTintShare;
            m.Diffuse.g += (tint.g - m.Diffuse.g) * kTintShare;
            m.Diffuse.b += (tint.b - m.Diffuse.b) * kTintShare;
            m.Diffuse.a *= kGhostAlpha;
            d->SetMaterial(&m);
            d->SetTexture(0, p->Mesh.pTextures[i]);
            p->Mesh.lpMesh->DrawSubset(i);
        }
    });
}

}  // namespace

void Onion(MOTIONOBJ* root) {
    IDirect3DDevice9* d = lpD3DDevice;
    DWORD depthWrite = TRUE;
    D3DXMATRIX world;
    D3DMATERIAL9 material;
    IDirect3DTexture9* texture = nullptr;
    d->GetRenderState(D3DRS_ZWRITEENABLE, &depthWrite);
    d->GetTransform(D3DTS_WORLD, &world);
    d->GetMaterial(&material);
    d->GetTexture(0, &texture);

    // Tested against depth but never writing it: the ghosts stay behind the pose.
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    try {
        for (int k = 0; k < 2; ++k) {
            const int slot = OnionSlots[k];
            // One slot on both sides is drawn once; twice would double its density.
            if (slot < 0 || slot >= kSlotCount || (k == 1 && slot == OnionSlots[0])) continue;
            DrawGhost(d, root, slot, kTints[k]);
        }
    } catch (const std::bad_alloc&) {
        // No room for a deeper matrix: the ghost stops there, the frame goes on.
    }

    d->SetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
    d->SetTransform(D3DTS_WORLD, &world);
    d->SetMaterial(&material);
    d->SetTexture(0, texture);
    if (texture) texture->Release();
}
