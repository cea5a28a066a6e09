// Test seams of the sound layer.
