// Names the page scripts use that no page script declares, for the name check
// (tools/check-names.js): the compatibility module's copies (js/globals.js),
// the 3D library the assistant loads on demand, and the optional lesson registry.

declare var Lookup: typeof import('../app/js/lookup.js');
declare var Addresses: typeof import('../app/js/addresses.js');
declare var Paper: typeof import('../app/js/paper.js');
declare var DEPED_SEAL_PNG: string;
declare var THREE: any;
declare var COVERS: Record<string, unknown> | undefined;
