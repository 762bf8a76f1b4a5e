#pragma once

class Ferramentas;

// The agent's "capturar_pagina_local": a screenshot of a page this computer
// serves, or of an HTML file of the open local project, through a headless
// browser already installed.
void registrarCapturaDePaginaLocal(Ferramentas &f);
