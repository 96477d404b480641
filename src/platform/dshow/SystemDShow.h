// The calls the media backend makes into the system's DirectShow (quartz.dll, qedit.dll), behind plain C++
// types. Only SystemDShow.cpp includes the system headers: the layer's Media.h defines the same interfaces
// with the layer's types, and the two cannot meet in one translation unit. Results are the system's HRESULT
// numbers, which the layer's constants equal; windows travel as the system's HWND values.
#pragma once

#include <cstdint>
#include <string>

namespace dshowsys {

using Result = std::int32_t;

// One system filter graph with the interfaces the layer forwards to, made on the calling thread (which it
// enters into COM for as long as the graph lives). Owned by the caller until Release.
struct Graph;

Result CreateGraph(Graph** graph);
void Release(Graph* graph);

// IGraphBuilder::RenderFile on a UTF-8 path: the system's own renderers, its audio output among them.
Result RenderFile(Graph* graph, const std::string& path);
// The file's audio stream, decoded to PCM, into a null renderer that takes it at the pace it would play
// (the graph's clock); video and other streams are left out. `observer` (may be null) is called for every
// block of sound that arrives, on a thread of the graph.
Result RenderAudioDiscarded(Graph* graph, const std::string& path, void (*observer)());

Result Run(Graph* graph);
Result Stop(Graph* graph);

Result GetEvent(Graph* graph, long* code, std::intptr_t* param1, std::intptr_t* param2, long timeoutMs);
Result FreeEventParams(Graph* graph, long code, std::intptr_t param1, std::intptr_t param2);
Result SetNotifyWindow(Graph* graph, void* window, long message, std::intptr_t data);

Result PutVolume(Graph* graph, long volume);
Result GetVolume(Graph* graph, long* volume);

Result PutMessageDrain(Graph* graph, void* window);
Result PutOwner(Graph* graph, void* window);
Result PutWindowStyle(Graph* graph, long style);
Result SetWindowPosition(Graph* graph, long left, long top, long width, long height);
Result PutVisible(Graph* graph, long visible);
Result SetWindowForeground(Graph* graph, long focus);

} // namespace dshowsys
