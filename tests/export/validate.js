// Runs the Khronos glTF validator on one .glb or .gltf (with the files beside
// it) and prints its messages. Exit 0 only with no error and no warning.
//   node validate.js FILE [NODE_MODULES]
'use strict';
const fs = require('fs');
const path = require('path');

const file = process.argv[2];
const modules = process.argv[3] || path.join(__dirname, '..', '..', 'deps', 'node_modules');
const validator = require(path.join(modules, 'gltf-validator'));

const folder = path.dirname(file);
validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: path.basename(file),
    maxIssues: 100,
    externalResourceFunction: (uri) =>
        new Promise((resolve, reject) => {
            fs.readFile(path.join(folder, decodeURIComponent(uri)), (err, data) =>
                err ? reject(err.toString()) : resolve(new Uint8Array(data)));
        }),
}).then((report) => {
    const issues = report.issues;
    for (const m of issues.messages)
        console.log(`${['error', 'warning', 'info', 'hint'][m.severity]} ${m.code} ${m.pointer || ''}: ${m.message}`);
    console.log(`errors ${issues.numErrors}, warnings ${issues.numWarnings}, infos ${issues.numInfos}, hints ${issues.numHints}`);
    process.exit(issues.numErrors === 0 && issues.numWarnings === 0 ? 0 : 1);
}, (error) => {
    console.log(`validator failed: ${error}`);
    process.exit(1);
});
