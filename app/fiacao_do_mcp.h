#pragma once

class AppState;
struct VizinhosDoTurno;

// The MCP client behind the application state's MCP hooks, the turn's MCP
// tools and the dispatcher's MCP branch.
void ligarMcp(AppState &estado, VizinhosDoTurno &turno);
