// What pfsconv makes of a document: its output in one format, its exit
// status and the lines it writes to standard error (without the program's
// prefix), run in the document's folder on its bare name as the page sees it.
import {spawnSync} from 'node:child_process';
import {basename, dirname} from 'node:path';

export function pfsconv(program, file, {format, width = 0, encoding = 'CP437'}) {
  const args = ['-t', format, '-e', encoding];
  if (format === 'text' && width) args.push('-w', String(width));
  args.push('--', basename(file));
  const run = spawnSync(program, args, {cwd: dirname(file), maxBuffer: 1 << 30, timeout: 60000});
  if (run.error) throw new Error(`cannot run ${program}: ${run.error.message}`);
  const lines = run.stderr.toString('utf8').split('\n').filter((l) => l);
  return {
    status: run.status,
    output: run.stdout,
    errors: lines.filter((l) => !l.startsWith('pfsconv: warning: ')).map((l) => l.replace(/^pfsconv: /, '')),
    warnings: lines.filter((l) => l.startsWith('pfsconv: warning: ')).map((l) => l.slice(18)),
  };
}
