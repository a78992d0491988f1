// The "カメラ" menu's work on the document's camera track, each change one
// undo step: a key from the view, the lane's edits of keys, and the
// automatic pass.
#pragma once

#include "platform/math/timing_curve.h"
#include "platform/win/translations.h"

// Seconds on the dance's time axis of the timeline's time cursor, given in
// song seconds, or of the current slot's pose (the slots' own speeds, as the
// dance plays to its song) when the cursor is NaN or there is no song; on
// the nearest beat when the song has a tempo.
double CameraKeyTime(double cursor);
// A key of the view as it is (eye, target, the view's lens) at
// CameraKeyTime(cursor), in place of a key already there.
void RecordCameraKeyCommand(double cursor);
// The camera lane's edits of key `index` (in time order). A key moved to
// `seconds` of the dance takes the place of a key already there; the next
// key is reached by a cut or along `curve`. An index out of the track does
// nothing.
void MoveCameraKeyCommand(int index, double seconds);
void RemoveCameraKeyCommand(int index);
void SetCameraKeyNextCommand(int index, bool cut, const TimingCurve& curve);
// The automatic pass over the dance from slot 0 to the last slot holding a
// pose, from the song's bars and sections; `variant` picks a take. False
// with *why (the user's language) when the song's bars are not known or
// the dance does not reach a bar line; the track is then unchanged.
bool AutoCameraCommand(unsigned variant, QString* why);
