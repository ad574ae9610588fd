#pragma once

namespace TextRecognition {

// Makes the OpenMP regions the engine opens on the calling thread run on that thread alone, with
// no team started for them; the thread reads one line at a time, and other recognitions run
// beside it on threads of their own. Once per thread is enough.
void keepOpenMpToThisThread();

} // namespace TextRecognition
