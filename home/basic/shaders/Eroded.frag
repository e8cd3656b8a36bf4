// Eroded: the surface is eaten away where the noise falls below a threshold, in the component's
// own colour. The four channels of the noise texture hold octaves of amplitude 1/2 to 1/16 around
// 0.25, 0.125, 0.0625 and 0.03125, so their sum lies near 0.47: below 0.43 (about a third of the
// surface) is eaten away.
#version 120
uniform sampler3D sampler3d;
uniform vec3 Offset;
uniform vec3 ComponentColour;
varying float LightIntensity;
varying vec3 MCposition;

void main() {
    vec4 n = texture3D(sampler3d, MCposition + Offset);
    float sum = n.r + n.g + n.b + n.a;
    if (sum < 0.43) discard;
    gl_FragColor = vec4(ComponentColour * (0.5 + sum) * LightIntensity, 1.0);
}
