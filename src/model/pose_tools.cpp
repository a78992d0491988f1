// Pose tools over the part tree (see pose_tools.h).
#include "pose_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "model/segment_curves.h"
#include "platform/os/sjis_bytes.h"
#include "platform/os/tr_text.h"

// Describes, for the user, the pairing rules that SwapKanji, SwapPrefix and SwapSuffix apply,
// under the PoseTools context.
const char kMirrorRuleText[] =
    KAV_TR_NOOP("PoseTools",
                "左右の組は名前で決まります: 「右」と「左」、r_ と l_、R と L、Right と Left"
                "（前または後ろ、大文字小文字を問わず）。R・L・Right・Left は _ . - 空白か大文字で"
                "名前の残りと区切ってください（例: R_Arm、RArm、ArmL、Arm.L）。");

// States the order AnglesToRotation multiplies in (Z, then X, then Y) and that its inputs are in
// degrees.
const char kAngleOrderText[] =
    KAV_TR_NOOP("PoseTools", "Z、X、Y の順に、親の軸のまわりに回転します（単位は度）");

namespace {

// Compared byte by byte in NeverStored, so an offset holding -0 does not equal it.
const D3DXVECTOR3 kZero(0, 0, 0);

// Walks of a subtree for const callers (the walk itself changes nothing).
MOTIONOBJ* Next(const MOTIONOBJ* p, const MOTIONOBJ* top) {
    return NextInWalk(const_cast<MOTIONOBJ*>(p), top);
}

// Compares bytes against exactly what InitPart and ClearSlot write. A pose equal in value but
// holding -0 or rounding residue therefore counts as stored.
bool NeverStored(const MOTIONOBJ* p, int n) {
    return std::memcmp(&p->mSlotRot[n], &kIdentityMatrix, sizeof(D3DXMATRIX)) == 0 &&
           std::memcmp(&p->vSlotOffset[n], &kZero, sizeof(D3DXVECTOR3)) == 0;
}

// Stops at the terminator or at 255 bytes, whichever comes first.
std::string_view NameOf(const MOTIONOBJ* p) { return {p->Name, strnlen(p->Name, kNameSize)}; }

// The view selects the live mRot and vOffset, otherwise slot at.slot. There is no range check
// here: callers test IsValid first.
D3DXMATRIX& RotAt(MOTIONOBJ* p, PoseAt at) { return at.IsView() ? p->mRot : p->mSlotRot[at.slot]; }
D3DXVECTOR3& OffsetAt(MOTIONOBJ* p, PoseAt at) { return at.IsView() ? p->vOffset : p->vSlotOffset[at.slot]; }

// The values are copied, so the entry can restore them after later edits.
SavedPose Save(MOTIONOBJ* p, PoseAt at) { return {p, at, RotAt(p, at), OffsetAt(p, at)}; }

// Negation that leaves a zero +0.
float Flip(float v) { return 0.0f - v; }

}  // namespace

// ---------------------------------------------------------------------------
// Stored slots

void FindStoredSlots(const MOTIONOBJ* root, bool stored[kSlotCount]) {
    std::fill(stored, stored + kSlotCount, false);
    // left counts slots not yet found, so the walk ends as soon as all 200 are known stored. Slots
    // already marked skip NeverStored, which keeps later parts cheap.
    int left = kSlotCount;
    for (const MOTIONOBJ* p = root; p; p = Next(p, root))
        for (int n = 0; n < kSlotCount; ++n) {
            if (stored[n] || NeverStored(p, n)) continue;
            stored[n] = true;
            if (--left == 0) return;
        }
}

// Out-of-range n gives false; otherwise the first part in walk order whose slot n differs from the
// never-stored pose answers true.
bool SlotHoldsPose(const MOTIONOBJ* root, int n) {
    if (n < 0 || n >= kSlotCount) return false;
    for (const MOTIONOBJ* p = root; p; p = Next(p, root))
        if (!NeverStored(p, n)) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Snapshots

PoseSnapshot SnapshotPart(MOTIONOBJ* part, PoseAt at) {
    // A null part or an invalid PoseAt gives an empty snapshot, which ApplySnapshot applies as a
    // no-op.
    PoseSnapshot s;
    if (part && at.IsValid()) s.poses.push_back(Save(part, at));
    return s;
}

// Applies entries last to first and saves what each overwrote, so applying the returned snapshot
// undoes this one in the opposite order. If one part and pose appear twice, the first entry's
// value ends up set, and the undo ends on the value before both.
PoseSnapshot ApplySnapshot(const PoseSnapshot& snapshot) {
    PoseSnapshot replaced;
    replaced.poses.reserve(snapshot.poses.size());
    for (auto it = snapshot.poses.rbegin(); it != snapshot.poses.rend(); ++it) {
        replaced.poses.push_back(Save(it->part, it->at));
        RotAt(it->part, it->at) = it->rot;
        OffsetAt(it->part, it->at) = it->offset;
    }
    return replaced;
}

// ---------------------------------------------------------------------------
// Copy and paste

PoseClip CopyPose(const MOTIONOBJ* top, PoseAt from) {
    // Records every part from top down in walk order, keyed by name, so a paste matches by name
    // rather than by tree shape. A null top or an invalid PoseAt gives an empty clip.
    PoseClip clip;
    if (!top || !from.IsValid()) return clip;
    for (const MOTIONOBJ* p = top; p; p = Next(p, top)) {
        // The const_cast is needed because RotAt and OffsetAt return mutable references; here they
        // are only read.
        auto* q = const_cast<MOTIONOBJ*>(p);
        clip.parts.push_back({std::string(NameOf(p)), RotAt(q, from), OffsetAt(q, from)});
    }
    return clip;
}

PasteResult PastePose(const PoseClip& clip, MOTIONOBJ* root, PoseAt to, bool mirrored) {
    PasteResult result;
    if (!root || !to.IsValid()) return result;

    // Names are unique; should a file hold one twice, the first copy counts.
    std::unordered_map<std::string_view, size_t> byName;
    byName.reserve(clip.parts.size());
    for (size_t i = 0; i < clip.parts.size(); ++i) byName.emplace(clip.parts[i].name, i);
    // Returns a pointer to the clip index, or null when the clip has no part of that name.
    auto find = [&](std::string_view name) -> const size_t* {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : &it->second;
    };

    // Names present in the target tree: a mirrored paste takes a partner's pose only if that
    // partner is in the figure.
    std::unordered_set<std::string_view> inFigure;
    if (mirrored)
        for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root)) inFigure.insert(NameOf(p));

    // Everything that allocates comes first, so the tree changes all at once or not at all.
    struct Step {
        MOTIONOBJ* part;
        size_t from;
    };
    std::vector<Step> plan;
    std::vector<bool> used(clip.parts.size(), false);
    for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root)) {
        const std::string_view name = NameOf(p);
        const size_t* from = nullptr;
        if (!mirrored) {
            from = find(name);
        } else {
            // A part whose partner is in the figure takes the partner's clip pose, or nothing if
            // the clip lacks it. Otherwise it takes its own pose mirrored and is listed as
            // unpaired, and also as unmatched when its name has a partner the figure lacks.
            // Example: with R_Arm and L_Arm both present, R_Arm gets L_Arm's pose mirrored, while
            // a lone Head gets its own mirrored.
            const std::optional<std::string> partner = MirrorPartner(name);
            if (partner && inFigure.count(*partner)) {
                from = find(*partner);
            } else if ((from = find(name))) {
                result.unpaired.emplace_back(name);
                if (partner) result.unmatched.emplace_back(name);
            }
        }
        if (!from) continue;
        plan.push_back({p, *from});
        used[*from] = true;
    }
    // Reserved for every step, so the writing loop below needs no further allocation.
    result.undo.poses.reserve(plan.size());

    for (const Step& s : plan) {
        // The old pose is saved before it is overwritten; ApplySnapshot on undo puts it back.
        result.undo.poses.push_back(Save(s.part, to));
        const ClipPose& c = clip.parts[s.from];
        RotAt(s.part, to) = mirrored ? MirrorRotation(c.rot) : c.rot;
        OffsetAt(s.part, to) = mirrored ? MirrorOffset(c.offset) : c.offset;
    }
    result.pasted = int(plan.size());
    // Counts clip entries no part took: names absent from the tree, and later duplicates that
    // byName dropped.
    result.skipped = int(std::count(used.begin(), used.end(), false));
    return result;
}

// ---------------------------------------------------------------------------
// Left and right

namespace {

// 右 and 左 in CP932.
constexpr unsigned char kRight[2] = {0x89, 0x45};
constexpr unsigned char kLeft[2] = {0x8D, 0xB6};

// ASCII only: CP932 bytes above 0x7F never count as letters.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char Lower(char c) { return IsUpper(c) ? char(c - 'A' + 'a') : c; }
bool IsSeparator(char c) { return c == '_' || c == '.' || c == '-' || c == ' '; }

// Whether `text` spells `word` (small letters) in any case.
bool Spells(std::string_view text, std::string_view word) {
    // word must be in small letters; "RiGhT" spells "right".
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (Lower(text[i]) != word[i]) return false;
    return true;
}

// The mark of the other side, in the case of `mark` (a mark is one of r, l,
// right, left in any case).
std::string Opposite(std::string_view mark) {
    // A one-letter mark swaps through the table by flipping the index's low bit, keeping its case:
    // R↔L, r↔l. A word mark becomes the other word in all capitals if the mark is all capitals,
    // capitalised if it starts with one, else small: Right→Left, RIGHT→LEFT, right→left.
    if (mark.size() == 1) {
        static const char kSwap[] = {'R', 'L', 'r', 'l'};
        for (int i = 0; i < 4; ++i)
            if (mark[0] == kSwap[i]) return std::string(1, kSwap[i ^ 1]);
    }
    std::string other = Spells(mark, "right") ? "left" : "right";
    const bool allCapitals = std::all_of(mark.begin(), mark.end(), IsUpper);
    for (size_t i = 0; i < other.size(); ++i)
        if (allCapitals || (i == 0 && IsUpper(mark[0]))) other[i] = char(other[i] - 'a' + 'A');
    return other;
}

constexpr std::string_view kMarks[] = {"right", "left", "r", "l"};  // longest first

// Steps one whole character at a time, so a trail byte is never taken as a character start, and
// swaps every occurrence of the two characters. A lead byte at the very end is stepped over alone.
// It returns nullopt when nothing changed, so RawPartner goes on to the ASCII rules.
std::optional<std::string> SwapKanji(std::string_view name) {
    std::string out(name);
    bool swapped = false;
    for (size_t i = 0; i < out.size();) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (!IsSjisLeadByte(c) || i + 1 == out.size()) {
            ++i;
            continue;
        }
        const auto t = static_cast<unsigned char>(out[i + 1]);
        const unsigned char* to = nullptr;
        if (c == kRight[0] && t == kRight[1]) to = kLeft;
        if (c == kLeft[0] && t == kLeft[1]) to = kRight;
        if (to) {
            out[i] = char(to[0]);
            out[i + 1] = char(to[1]);
            swapped = true;
        }
        i += 2;
    }
    if (!swapped) return std::nullopt;
    return out;
}

// The mark counts only if the name ends there, a separator follows, or a capital then a small
// letter follows. R_Arm gives L_Arm and RArm gives LArm, but Rest (small e) and RX (no small
// letter after X) are left alone.
std::optional<std::string> SwapPrefix(std::string_view name) {
    // The bytes of an ASCII mark at the start are whole characters, and so is
    // the one after it.
    for (std::string_view word : kMarks) {
        if (name.size() < word.size() || !Spells(name.substr(0, word.size()), word)) continue;
        const std::string_view rest = name.substr(word.size());
        const bool apart = rest.empty() || IsSeparator(rest[0]) ||
                           (rest.size() >= 2 && IsUpper(rest[0]) && IsLower(rest[1]));
        if (apart) return Opposite(name.substr(0, word.size())) + std::string(rest);
    }
    return std::nullopt;
}

// Before the mark there must be nothing, a one-byte separator, or a small letter with the mark
// starting in a capital. Arm.L gives Arm.R and ArmLeft gives ArmRight, but Small stays as it is (l
// is not a capital).
std::optional<std::string> SwapSuffix(std::string_view name) {
    // Where each character starts: a trail byte that looks like a letter must
    // not end a mark.
    std::vector<size_t> starts;
    for (size_t i = 0; i < name.size();) {
        starts.push_back(i);
        i += IsSjisLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() ? 2 : 1;
    }
    for (std::string_view word : kMarks) {
        const size_t n = word.size();
        if (starts.size() < n || name.size() - starts[starts.size() - n] != n) continue;  // not n ASCII chars
        const size_t at = name.size() - n;
        if (!Spells(name.substr(at), word)) continue;
        bool apart = at == 0;
        if (!apart && starts[starts.size() - n - 1] == at - 1) {  // a one-byte character before the mark
            const char before = name[at - 1];
            apart = IsSeparator(before) || (IsLower(before) && IsUpper(name[at]));
        }
        if (apart) return std::string(name.substr(0, at)) + Opposite(name.substr(at));
    }
    return std::nullopt;
}

// Only the first rule that changes the name applies: kanji, then prefix, then suffix.
std::optional<std::string> RawPartner(std::string_view name) {
    if (auto s = SwapKanji(name)) return s;
    if (auto s = SwapPrefix(name)) return s;
    return SwapSuffix(name);
}

}  // namespace

// A partner is accepted only if swapping it back restores the name exactly. Example: rIGHTArm
// gives leftArm, whose partner is rightArm, so rIGHTArm has no partner.
std::optional<std::string> MirrorPartner(std::string_view name) {
    std::optional<std::string> partner = RawPartner(name);
    if (!partner) return std::nullopt;
    const std::optional<std::string> back = RawPartner(*partner);
    if (!back || *back != name) return std::nullopt;
    return partner;
}

// Example: a turn by θ about Y becomes a turn by -θ (the ±sin entries at [0][2] and [2][0] swap
// signs), and a turn about X is unchanged. Row and column 3 are included, so m[3][0], the x
// translation, flips too.
D3DXMATRIX MirrorRotation(const D3DXMATRIX& r) {
    // S * R * S flips the sign of every entry with exactly one index on x.
    D3DXMATRIX m = r;
    for (int i = 1; i < 4; ++i) {
        m.m[0][i] = Flip(m.m[0][i]);
        m.m[i][0] = Flip(m.m[i][0]);
    }
    return m;
}

// Reflects across x = 0, as MirrorRotation does; Flip keeps a zero x equal byte for byte to kZero
// for NeverStored.
D3DXVECTOR3 MirrorOffset(const D3DXVECTOR3& v) { return {Flip(v.x), v.y, v.z}; }

// ---------------------------------------------------------------------------
// Exact angles

void RotationToAngles(const D3DXMATRIX& m, float* xDeg, float* yDeg, float* zDeg) {
    // M = RZ * RX * RY has the third row (cx sy, -sx, cx cy): Y comes from it
    // unless cos x vanishes. M * RY(-y) = RZ * RX then gives X and Z from
    // entries that stay well away from zero, so a Y that is off near the lock
    // is made up for by Z instead of spoiling the whole rotation.
    const double m31 = m._31, m33 = m._33;
    const double cx = std::hypot(m31, m33);
    // Locked means cos x is below 1e-6, that is x near ±90°, where Y and Z turn about the same
    // axis. Y is then set to 0 and the whole turn goes to Z.
    const bool locked = cx < 1e-6;
    const double y = locked ? 0.0 : std::atan2(m31, m33);
    const double cy = std::cos(y), sy = std::sin(y);
    const double n11 = m._11 * cy - m._13 * sy;
    const double n21 = m._21 * cy - m._23 * sy;
    const double n33 = m31 * sy + m33 * cy;
    // For the identity, -m._32 is -0 and atan2 gives -0, which the +0.0f below turns into 0.
    const double x = std::atan2(-double(m._32), locked ? std::fabs(n33) : n33);
    const double z = std::atan2(-n21, n11);
    const double toDeg = 1.0 / double(kDegToRad);
    // + 0.0f: a -0 reads as 0 in the boxes.
    *xDeg = float(x * toDeg) + 0.0f;
    *yDeg = float(y * toDeg) + 0.0f;
    *zDeg = float(z * toDeg) + 0.0f;
}

// Builds RZ * RX * RY to match RotationToAngles. Zero angles are skipped, and the first nonzero
// turn is taken as is rather than multiplied into identity, so a single angle returns exactly the
// D3DX matrix. All zero angles give kIdentityMatrix, which NeverStored recognises.
D3DXMATRIX AnglesToRotation(float xDeg, float yDeg, float zDeg) {
    D3DXMATRIX m = kIdentityMatrix;
    bool first = true;
    auto turn = [&](float deg, D3DXMATRIX* (*rotation)(D3DXMATRIX*, float)) {
        if (deg == 0.0f) return;
        D3DXMATRIX r;
        rotation(&r, deg * kDegToRad);
        if (first)
            m = r;
        else
            D3DXMatrixMultiply(&m, &m, &r);
        first = false;
    };
    turn(zDeg, D3DXMatrixRotationZ);
    turn(xDeg, D3DXMatrixRotationX);
    turn(yDeg, D3DXMatrixRotationY);
    return m;
}

// ---------------------------------------------------------------------------
// Inserting and deleting slots

namespace {

// Every part of the document with its pose at `slot`, taken before anything moves.
SlotShift Pushed(_MOTIONDATA* data, int at, int slot) {
    // Captures the Speed and curve of `slot` and each part's pose there in walk order; the pose
    // list also serves as the list of parts to shift. InsertSlot passes 199, the slot pushed off
    // the end, and DeleteSlot passes the removed slot.
    SlotShift s;
    s.at = at;
    s.speed = data->Speed[slot];
    s.curve = SegmentCurves[slot];
    s.poses.reserve(size_t(CountParts(data->pTop)));
    for (MOTIONOBJ* p = data->pTop; p; p = NextInWalk(p, data->pTop))
        s.poses.push_back(Save(p, PoseAt::Slot(slot)));
    return s;
}

// Writes the never-stored pose, so NeverStored and SlotHoldsPose report the slot empty.
void ClearSlot(MOTIONOBJ* p, int n) {
    p->mSlotRot[n] = kIdentityMatrix;
    p->vSlotOffset[n] = kZero;
}

// Moves slots at..198 up to at+1..199 (slot `at` keeps its old content).
void ShiftUp(MOTIONOBJ* p, int at) {
    // Example at = 5: slots 5..198 move to 6..199, and 199's old content is lost unless Pushed
    // saved it.
    std::copy_backward(p->mSlotRot + at, p->mSlotRot + kSlotCount - 1, p->mSlotRot + kSlotCount);
    std::copy_backward(p->vSlotOffset + at, p->vSlotOffset + kSlotCount - 1, p->vSlotOffset + kSlotCount);
}

// Moves slots at+1..199 down to at..198 (slot 199 keeps its old content).
void ShiftDown(MOTIONOBJ* p, int at) {
    std::copy(p->mSlotRot + at + 1, p->mSlotRot + kSlotCount, p->mSlotRot + at);
    std::copy(p->vSlotOffset + at + 1, p->vSlotOffset + kSlotCount, p->vSlotOffset + at);
}

// Writes the saved values into the slot they were taken from.
void Restore(const SavedPose& s) {
    s.part->mSlotRot[s.at.slot] = s.rot;
    s.part->vSlotOffset[s.at.slot] = s.offset;
}

}  // namespace

// Example at = 3: slot 199 is saved, slots 3..198 move to 4..199, and slot 3 is cleared with the
// default speed and an empty curve. A bad at or an empty tree returns an empty SlotShift.
SlotShift InsertSlot(_MOTIONDATA* data, int at) {
    if (at < 0 || at >= kSlotCount || !data->pTop) return {};
    // Must run before the shift, which overwrites slot 199.
    SlotShift s = Pushed(data, at, kSlotCount - 1);
    for (const SavedPose& saved : s.poses) {
        ShiftUp(saved.part, at);
        ClearSlot(saved.part, at);
    }
    std::copy_backward(data->Speed + at, data->Speed + kSlotCount - 1, data->Speed + kSlotCount);
    data->Speed[at] = AnimeFramePlus;
    std::copy_backward(SegmentCurves + at, SegmentCurves + kSlotCount - 1, SegmentCurves + kSlotCount);
    SegmentCurves[at] = TimingCurve{};
    return s;
}

// ShiftDown moves at+1..199 back and leaves 199 duplicated, so Restore must come after it to put
// the old slot 199 back. Only the parts recorded in the shift move.
void UndoInsertSlot(_MOTIONDATA* data, const SlotShift& shift) {
    if (shift.at < 0) return;
    for (const SavedPose& saved : shift.poses) {
        ShiftDown(saved.part, shift.at);
        Restore(saved);
    }
    std::copy(data->Speed + shift.at + 1, data->Speed + kSlotCount, data->Speed + shift.at);
    data->Speed[kSlotCount - 1] = shift.speed;
    std::copy(SegmentCurves + shift.at + 1, SegmentCurves + kSlotCount, SegmentCurves + shift.at);
    SegmentCurves[kSlotCount - 1] = shift.curve;
}

// Example at = 3: slot 3 is saved, slots 4..199 move to 3..198, and slot 199 is cleared with the
// default speed and an empty curve.
SlotShift DeleteSlot(_MOTIONDATA* data, int at) {
    if (at < 0 || at >= kSlotCount || !data->pTop) return {};
    SlotShift s = Pushed(data, at, at);
    for (const SavedPose& saved : s.poses) {
        ShiftDown(saved.part, at);
        ClearSlot(saved.part, kSlotCount - 1);
    }
    std::copy(data->Speed + at + 1, data->Speed + kSlotCount, data->Speed + at);
    data->Speed[kSlotCount - 1] = AnimeFramePlus;
    std::copy(SegmentCurves + at + 1, SegmentCurves + kSlotCount, SegmentCurves + at);
    SegmentCurves[kSlotCount - 1] = TimingCurve{};
    return s;
}

// ShiftUp reopens slot at, leaving its old content there, and only then does Restore write the
// deleted pose into it.
void UndoDeleteSlot(_MOTIONDATA* data, const SlotShift& shift) {
    if (shift.at < 0) return;
    for (const SavedPose& saved : shift.poses) {
        ShiftUp(saved.part, shift.at);
        Restore(saved);
    }
    std::copy_backward(data->Speed + shift.at, data->Speed + kSlotCount - 1, data->Speed + kSlotCount);
    data->Speed[shift.at] = shift.speed;
    std::copy_backward(SegmentCurves + shift.at, SegmentCurves + kSlotCount - 1, SegmentCurves + kSlotCount);
    SegmentCurves[shift.at] = shift.curve;
}
