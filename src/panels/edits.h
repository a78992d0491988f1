// The changes of the document as undo steps (ui/history.h): the panels
// and the view record each change they make, so that it can be taken back
// and done again. Each change is recorded after it was made: capture what it
// will touch, make it, then record it with what it left.
#pragma once

#include <memory>
#include <vector>

#include "camera/camera_track.h"
#include "model/motion.h"
#include "ui/history.h"

// The current poses (mRot, vOffset) of some parts.
struct PoseCapture {
    struct Entry {
        MOTIONOBJ* part;
        D3DXMATRIX rot;
        D3DXVECTOR3 offset;
    };
    std::vector<Entry> parts;
};
// Of every part of the tree.
PoseCapture CaptureAllPoses();
// Of one part and its direct children (what a drag can change).
PoseCapture CapturePartPose(MOTIONOBJ* part);
// Records the change from `before` to the parts' poses now, when there is one.
void RecordPoseChange(const QString& text, PoseCapture before);

// Slot n (rotation and offset) of every part.
struct SlotCapture {
    int slot = 0;
    bool stored = false;  // SlotStored[slot]
    std::vector<PoseCapture::Entry> parts;
};
SlotCapture CaptureSlot(int slot);
void RecordSlotChange(const QString& text, SlotCapture before);

// Every part's initial placement.
void RecordHomeChange(const QString& text, std::vector<std::pair<MOTIONOBJ*, D3DXVECTOR3>> before);
std::vector<std::pair<MOTIONOBJ*, D3DXVECTOR3>> CaptureHomes();

// The 200 slot speeds.
struct SpeedCapture {
    float speed[kSlotCount];
};
SpeedCapture CaptureSpeeds();
void RecordSpeedChange(const QString& text, const SpeedCapture& before);

// The background colour; steps of one colour that follow each other become one.
void RecordColourChange(int red, int green, int blue);

// A subtree that was added or taken out of the tree at `place`. While out of
// the tree, the step owns it (with its meshes, slots and names) and frees it
// when the step is dropped.
void RecordPartAdded(const QString& text, MOTIONOBJ* part);
void RecordPartRemoved(const QString& text, MOTIONOBJ* part, PartPlace place);
// A part's X file changed: `before` holds what it showed (meshes, bounds,
// marker, path), the part what it shows now.
struct HeldMeshes;
void RecordMeshChange(const QString& text, MOTIONOBJ* part, HeldMeshes before);
// A part's name before and after.
void RecordRename(const QString& text, MOTIONOBJ* part, const PartField& before);

// The document's camera track before a change (file_commands.h has it now).
void RecordCameraChange(const QString& text, CameraTrack before);

// Every page shows the document anew (the slot number on all three pages,
// the colour, the current slot's speed) and every view the current part:
// after an undo or a redo, and whenever the slot number changes.
void ShowDocumentState();
