// The one way the end-to-end tests and their support reach a running page:
// globalThis.Lumevo, filled once by the page's entry module with its modules
// under their present names, and read-only. Nothing in the app reads it.

/**
 * Names the page's modules on globalThis.Lumevo, frozen.
 * @param {Object<string, *>} modules name → module, function or record
 */
export function publish(modules) {
  Object.defineProperty(globalThis, 'Lumevo', {
    value: Object.freeze({ ...modules }), enumerable: false, writable: false, configurable: false,
  });
}
