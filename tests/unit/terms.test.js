'use strict';
// The Terms and Privacy Notice says what the product really does: the same
// support address the chat and About give, the keeping times the code keeps,
// and the rights the Data Privacy Act of 2012 gives, each named.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { JSDOM } = require('jsdom');

const ROOT = path.join(__dirname, '..', '..');
const read = (...parts) => fs.readFileSync(path.join(ROOT, ...parts), 'utf8');
const notice = new JSDOM(read('app', 'terms.html')).window.document;
const text = notice.getElementById('terms').textContent.replace(/\s+/g, ' ');
const privacy = notice.getElementById('terms-privacy').closest('section').textContent.replace(/\s+/g, ' ');
/** A constant as its source file writes it. */
function constant(file, pattern) {
  const m = pattern.exec(read(...file.split('/')));
  assert.ok(m, `${file} no longer writes ${pattern}`);
  return m[1];
}

test('one support address: the notice, the chat and About give the same one', () => {
  const chat = constant('app/js/chat.js', /CHAT_SUPPORT = '([^']+)'/);
  const about = constant('app/js/settings.js', /help: '([^']+)'/);
  assert.equal(chat, about);
  const given = [...text.matchAll(/[\w.-]+@[\w-]+(?:\.[\w-]+)+/g)].map((m) => m[0].replace(/\.$/, ''));
  assert.ok(given.includes(chat), `the notice does not give ${chat}`);
  for (const address of given) assert.ok(address === chat || /^dpo@/.test(address), `the notice gives another address, ${address}`);
});

test('the notice names the Messenger link the chat opens as a third party', () => {
  const link = new URL(constant('app/js/chat.js', /CHAT_MESSENGER = '([^']+)'/));
  assert.ok(privacy.includes(`${link.host}${link.pathname}`), `the notice does not name ${link.href}`);
  assert.match(privacy, /third party/);
});

test('the keeping times are the ones the code keeps', () => {
  for (const [what, days, said] of [
    ['captures on this computer', constant('host/src/capture/capture_file.h', /kKeepDays = (\d+)/), /Captures are deleted after (\d+) days/],
    ['pictures sent in the chat', constant('service/src/chat_store.h', /kPictureDays\{(\d+)\}/), /Pictures sent in the chat are deleted after (\d+) days/],
  ]) {
    const m = said.exec(privacy);
    assert.ok(m, `the notice does not say how long ${what} are kept`);
    assert.equal(m[1], days, `${what}: the notice says ${m[1]} days, the code keeps ${days}`);
  }
  // The chat service deletes no message on a schedule: the notice promises none.
  assert.doesNotMatch(read('service', 'src', 'sqlite_chat_store.cpp'), /DELETE FROM messages/);
  assert.match(privacy, /Messages and problem reports are not deleted on a schedule/);
});

test('the notice gives the purposes, the legal basis, a Data Protection Officer and every right', () => {
  for (const [what, pattern] of [
    ['the Act', /Data Privacy Act of 2012/],
    ['the purpose', /used only to answer you and to find and fix/],
    ['the legal basis', /consent.*legitimate interest/],
    ['a Data Protection Officer', /Data Protection Officer: .*@/],
    ['the device number as personal data', /random number.*personal data/],
    ['captures that show names', /capture.*learners' personal data/],
    ...['be informed', 'object', 'access', 'have it corrected', 'have it erased or blocked', 'data portability',
      'be paid damages', 'file a complaint with the National Privacy Commission'].map((right) => [`the right to ${right}`, new RegExp(`to ${right}`)]),
  ]) assert.match(privacy, pattern, `the notice does not give ${what}`);
});

test('teachers may share their plans and logs with their supervisors', () => {
  assert.doesNotMatch(text, /do not (sell them or )?share them outside your school/i);
  assert.match(text, /supervisors/);
});
