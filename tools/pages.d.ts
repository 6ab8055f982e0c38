// Names the page scripts use that no page script declares, for the name check
// (tools/check-names.js): the compatibility module's copies (js/globals.js),
// the 3D library the assistant loads on demand, and the optional lesson registry.

declare var THREE: any;
declare var COVERS: Record<string, unknown> | undefined;
