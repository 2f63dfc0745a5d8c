// The check of a final frame that the end-to-end and the page's tests share.
#ifndef FLOOD_TESTS_FINAL_PICTURE_H
#define FLOOD_TESTS_FINAL_PICTURE_H

#include "picture.h"

// One closed blue region among the red obstacles, and statistics that agree with it.
// Saves the picture to the test's temporary folder when a check fails.
void ExpectFinalPicture(const Capture& final);

#endif
