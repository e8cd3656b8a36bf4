// Lattice: the surface is cut away between the bars of a grid Scale cells wide.
#version 120
uniform vec3 SurfaceColor;
uniform vec2 Scale;
uniform vec2 Threshold;
varying vec3 DiffuseColor;
varying vec3 SpecularColor;
varying float TexCoord;

void main() {
    float ss = fract(gl_TexCoord[0].x * Scale.s);
    float tt = fract(gl_TexCoord[0].y * Scale.t + TexCoord);
    if ((ss > Threshold.s) && (tt > Threshold.t)) discard;
    vec3 finalColor = SurfaceColor * DiffuseColor + SpecularColor;
    gl_FragColor = vec4(finalColor, 1.0);
}
