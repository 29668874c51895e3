#pragma once
// Finger scrolling for every scroll area of the application. A touch drag moves the content with the
// finger, and a release with speed flings it on, slowing down and stopping at the ends (no overscroll).
// A drag becomes a scroll once it passes the touch slop along an axis the area can still scroll in
// that way; the control pressed under the finger then lets go without a tap. A press held until a long
// press belongs to its control (drag to reorder), and a drag across an area that cannot scroll that
// way is left alone (row swipes, pull to refresh). Mouse drags and the wheel are left as they were.

namespace kavro {

// Installs the application-wide filter (once).
void installFingerScrolling();

}  // namespace kavro
