/*
 * Starts the program with Application as the framework's application object.
 */
#include "app/Application.h"

START_JUCE_APPLICATION (Application)
