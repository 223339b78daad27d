# One oscillator with a pitch contour, vibrato and an envelope, written in SoX's
# text format (.dat) so that sox can read it. SoX's own synth cannot glide through
# several pitches with a deep vibrato, which the boing, the whinny and the squeaks
# need. Variables, given with -v:
#   dur              length in seconds
#   wave             sine | saw | square | tri (saw and square are band-limited)
#   pitch            "t:f t:f ...": seconds and Hz; exponential glides between points
#   vrate, vdepth    vibrato rate (Hz) and depth (cents) at the start ...
#   vdepth2          ... and depth at the end (default: same as vdepth)
#   attack, release  linear ramps in seconds (default 0.005 and 0.02)
#   decay            exponential decay time constant in seconds (0: none)
#   amp              peak amplitude (default 0.8)
BEGIN {
  sr = 44100; n = int(dur * sr); twopi = 2 * 3.141592653589793
  if (amp == "") amp = 0.8
  if (attack == "") attack = 0.005
  if (release == "") release = 0.02
  if (vdepth2 == "") vdepth2 = vdepth
  np = split(pitch, pts, " ")
  for (i = 1; i <= np; i++) { split(pts[i], tf, ":"); T[i] = tf[1] + 0; F[i] = tf[2] + 0 }
  print "; Sample Rate " sr
  print "; Channels 1"
  phase = 0; vphase = 0; k = 1
  for (s = 0; s < n; s++) {
    t = s / sr
    while (k < np - 1 && t > T[k + 1]) k++
    if (np == 1 || t <= T[1]) f = F[1]
    else if (t >= T[np]) f = F[np]
    else { u = (t - T[k]) / (T[k + 1] - T[k]); f = F[k] * exp(u * log(F[k + 1] / F[k])) }
    if (vrate > 0) {
      d = vdepth + (vdepth2 - vdepth) * t / dur
      vphase += vrate / sr
      f *= exp(d / 1200 * log(2) * sin(twopi * vphase))
    }
    phase += f / sr; phase -= int(phase)
    h = int(16000 / f); if (h > 12) h = 12; if (h < 1) h = 1
    if (wave == "saw") { y = 0; for (j = 1; j <= h; j++) y += sin(twopi * j * phase) / j; y *= 0.55 }
    else if (wave == "square") { y = 0; for (j = 1; j <= h; j += 2) y += sin(twopi * j * phase) / j; y *= 1.1 }
    else if (wave == "tri") { y = (phase < 0.5) ? 4 * phase - 1 : 3 - 4 * phase }
    else y = sin(twopi * phase)
    e = 1
    if (t < attack) e = t / attack
    if (dur - t < release) e *= (dur - t) / release
    if (decay > 0) e *= exp(-t / decay)
    printf "%.6f %.6f\n", t, y * e * amp
  }
}
